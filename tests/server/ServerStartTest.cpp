#include <core/Server.h>

#include <core/ClientHub.h>
#include <core/MonitorHub.h>
#include <core/ServerSettings.h>

#include <support/FakeSerialLine.h>
#include <support/Process.h>
#include <support/ScriptedPrompts.h>
#include <support/TempDir.h>

#include <QFile>

#include <gtest/gtest.h>

using namespace lmt::server;

namespace {
ServerOptions Options(const lmt::test::TempDir& dir) {
    ServerOptions o;
    o.configDir = dir.path();
    o.passwordFile = dir.filePath("LMT9.SPF");
    o.ports = {"A", "B"};
    o.netPort = lmt::test::FreeTcpUdpPort();
    return o;
}
} // namespace

TEST(ServerStartup, BindsOnlyLocalAddressesAndOpensTheFirstPortThatOpens) {
    lmt::test::TempDir dir;
    dir.Write("LMT9Server.ini",
              "[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=192.0.2.77\nBindToIP2=127.0.0.1\n");
    lmt::FakeSerialLine line;
    line.openable = QStringList({"B"});
    lmt::ScriptedPrompts prompts;
    Server server(Options(dir), line, prompts);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.ServerStatus(), "Online");
    EXPECT_EQ(server.Clients().Bindings(), QList<QHostAddress>({QHostAddress::LocalHost}));
    EXPECT_EQ(line.Name(), "B");
    EXPECT_EQ(server.Engine().State(), LinkState::Searching);
    EXPECT_TRUE(prompts.Log().isEmpty());
}

TEST(ServerStartup, WithoutBindingsTheServerIsOfflineButTheLinkRuns) {
    lmt::test::TempDir dir;
    dir.Write("LMT9Server.ini", "[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=192.0.2.77\n");
    lmt::FakeSerialLine line;
    lmt::ScriptedPrompts prompts;
    Server server(Options(dir), line, prompts);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.ServerStatus(), "Offline");
    EXPECT_TRUE(line.IsOpen());
}

TEST(ServerStartup, NoPortEndsWithTheErrorBox) {
    lmt::test::TempDir dir;
    lmt::FakeSerialLine line;
    line.openable = QStringList({"none of them"});
    lmt::ScriptedPrompts prompts;
    Server server(Options(dir), line, prompts);
    EXPECT_FALSE(server.Start());
    ASSERT_EQ(prompts.Log().size(), 1);
    EXPECT_EQ(prompts.Log()[0].caption, "Error");
    EXPECT_EQ(prompts.Log()[0].text,
              "No comport available for the LMT server.\rThe program will now terminate!");
    EXPECT_EQ(server.ServerStatus(), "Offline");
    EXPECT_TRUE(QFile::exists(dir.filePath("LMT9Server.ini"))); // the first start wrote it
}

// A settings file the server cannot read is reported and left alone; the
// built-in settings apply meanwhile, but not the built-in master word.
TEST(ServerStartup, AnUnreadableSettingsFileIsReportedAndLeftAsItWas) {
    lmt::test::TempDir dir;
    const QByteArray content(
        "[Security]\nMasterWord=OurOwnWord1\n\0\0[Network]\nBindToIP1=127.0.0.1\n", 66);
    dir.Write("LMT9Server.ini", content);
    lmt::FakeSerialLine line;
    lmt::ScriptedPrompts prompts;
    Server server(Options(dir), line, prompts);
    QStringList lines;
    QObject::connect(&server.Monitors(), &MonitorHub::LineAdded,
                     [&](MonitorKind, int level, const QString& text) {
                         lines << QString::number(level) + ' ' + text;
                     });
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(prompts.Log().size(), 1);
    EXPECT_TRUE(prompts.Log()[0].text.startsWith(dir.filePath("LMT9Server.ini") +
                                                 " could not be read (not a text file)"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(
        lines[0].startsWith("0 ! " + dir.filePath("LMT9Server.ini") + " could not be read"));
    EXPECT_EQ(server.ServerStatus(), "Online"); // on the first start's 127.0.0.1
    EXPECT_TRUE(server.Clients().MasterWord().isEmpty());
    server.Settings().SetShowNetworkMonitor(true);
    server.Shutdown();
    EXPECT_EQ(lmt::test::ReadFile(dir.filePath("LMT9Server.ini")), content);
}

TEST(ServerStartup, AnOfflineServerSaysWhy) {
    struct Row {
        QByteArray ini;
        QString reason;
    } rows[] = {
        {"[LMT9 server]\nInit=TRUE\n[Network]\nBindT", "no BindToIP address in [Network] of "},
        {"[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=192.0.2.77\n",
         "no BindToIP address (192.0.2.77) is an address of this computer"},
    };
    for (const Row& r : rows) {
        lmt::test::TempDir dir;
        dir.Write("LMT9Server.ini", r.ini);
        lmt::FakeSerialLine line;
        lmt::ScriptedPrompts prompts;
        Server server(Options(dir), line, prompts);
        QStringList lines;
        QObject::connect(&server.Monitors(), &MonitorHub::LineAdded,
                         [&](MonitorKind, int level, const QString& text) {
                             lines << QString::number(level) + ' ' + text;
                         });
        ASSERT_TRUE(server.Start());
        EXPECT_EQ(server.ServerStatus(), "Offline");
        EXPECT_TRUE(server.OfflineReason().startsWith(r.reason))
            << qPrintable(server.OfflineReason());
        EXPECT_TRUE(lines.contains("0 ! Server offline: " + server.OfflineReason()));
    }
}
