// The client's update entries against lmtsim updates, the check going through
// a real proxy (tinyproxy on a free local port) whose log shows the requests.
#include "WindowRig.h"

#include <features/ClientUpdates.h>

#include <core/UpdateClient.h>

#include <ui/DownloadWindow.h>
#include <ui/InternetUpdatesDialog.h>
#include <ui/ReleaseNotesWindow.h>
#include <ui/UpdateNoticeWindow.h>

#include <support/HostileHttpPeer.h>
#include <support/TempDir.h>
#include <support/UpdateSiteProcess.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

class ChosenFile : public FileChooser {
public:
    explicit ChosenFile(QString path) : path_(std::move(path)) {}
    std::optional<QString> SaveFileName(QWidget*, const QString&, const QString&) override {
        return path_;
    }
    std::optional<QString> OpenFileName(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }

private:
    QString path_;
};

void SetServer(test::WindowRig& rig, const QString& base) {
    IniFile ini(rig.settings.Path());
    ini.WriteString(QStringLiteral("Internet"), QStringLiteral("UpdateServer"), base);
    ini.Save();
}

// tinyproxy in the foreground on a free port, logging each request.
struct Proxy {
    test::TempDir dir;
    test::ChildProcess process;
    quint16 port = FourDigitPort();
    // The window takes a port of up to four digits.
    static quint16 FourDigitPort() {
        for (quint16 p = 8100; p < 9999; ++p) {
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, p))
                return p;
        }
        return 0;
    }
    bool Start() {
        const QString program =
            QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {"/usr/bin", "/usr/sbin"});
        if (program.isEmpty())
            return false;
        dir.Write(QStringLiteral("tinyproxy.conf"),
                  QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nLogFile \"%2\"\n"
                                 "LogLevel Connect\nMaxClients 10\nAllow 127.0.0.1\n")
                      .arg(port)
                      .arg(dir.filePath(QStringLiteral("tinyproxy.log")))
                      .toUtf8());
        if (!process.Start(program, {"-d", "-c", dir.filePath(QStringLiteral("tinyproxy.conf"))}))
            return false;
        // Listening once a connection is taken.
        for (int i = 0; i < 50; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(100))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    QString Log() const { return QString::fromUtf8(dir.Read(QStringLiteral("tinyproxy.log"))); }
};

} // namespace

TEST(ClientUpdates, CheckNowThroughAProxyThenNotesAndDownload) {
    test::TempDir site, saved;
    QDir(site.path()).mkpath(QStringLiteral("LMT9/Client"));
    site.Write(QStringLiteral("LMT9/Client/install.zip"), QByteArray(500000, 'c'));
    test::UpdateSiteProcess updates;
    ASSERT_TRUE(updates.Start({"--client", "--fwv", "2.1.9", "--dir", site.path()}));
    Proxy proxy;
    if (!proxy.Start())
        GTEST_SKIP() << "tinyproxy is not installed";

    test::WindowRig rig;
    SetServer(rig, updates.BaseUrl());
    ClientUpdates& updatesFeature = rig.main->Updates();
    QAction* submenu = rig.Find<QMenu>(rig.main.get(), "Updates1")->menuAction();
    EXPECT_FALSE(submenu->isVisible());

    // Internet updates: the automatic check and the proxy, then "Check now".
    rig.MenuAction("InternetUpdates1")->trigger();
    update::InternetUpdatesDialog& dialog = updatesFeature.Settings();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(rig.main->isEnabled());
    auto* useProxy = rig.Find<QCheckBox>(&dialog, "UseProxy");
    EXPECT_FALSE(useProxy->isEnabled());
    rig.Find<QCheckBox>(&dialog, "AutoCheck")->click();
    EXPECT_TRUE(useProxy->isEnabled());
    useProxy->click();
    auto* address = rig.Find<QLineEdit>(&dialog, "ProxyNumber");
    ASSERT_TRUE(address->isEnabled());
    address->setText(QStringLiteral("127.0.0.1"));
    rig.Find<QLineEdit>(&dialog, "ProxyPort")->setText(QString::number(proxy.port));
    QSignalSpy checked(&updatesFeature, &ClientUpdates::CheckFinished);
    rig.Find<QPushButton>(&dialog, "CheckNow")->click();
    ASSERT_TRUE(checked.wait(20000));
    EXPECT_TRUE(updatesFeature.ClientNotice().isVisible());
    EXPECT_TRUE(submenu->isVisible());
    // The address as the mask shows it, padding blanks and all.
    EXPECT_EQ(IniFile(rig.settings.Path()).ReadString("Internet", "ProxyAddress"),
              QString("127.0  .0  .1"));
    EXPECT_EQ(IniFile(rig.settings.Path()).ReadString("Internet", "UseProxy"), QString("TRUE"));
    EXPECT_TRUE(proxy.Log().contains("/Updates/LMT9/Client/software.php?CheckForUpdates=TRUE"))
        << proxy.Log().toStdString();
    EXPECT_TRUE(proxy.Log().contains("/Updates/LMT9/Firmware/software.php?GetLatestVersion=TRUE"));
    dialog.close();
    EXPECT_TRUE(rig.main->isEnabled());

    // What's new, in the program's language.
    QSignalSpy notes(&updatesFeature, &ClientUpdates::WhatsNewArrived);
    rig.MenuAction("Whatsnew1")->trigger();
    ASSERT_TRUE(notes.wait(20000));
    EXPECT_TRUE(updatesFeature.WhatsNew().Notes().startsWith("LMT9 client 1.0.4"));
    EXPECT_FALSE(updates
                     .WaitForLine("ShowWhatsNew=TRUE&CurrentVersionHigh=1&CurrentVersionLow=0"
                                  "&CurrentVersionBuild=3&Lang=0 200")
                     .isNull());

    // Update now.
    ChosenFile chosen(saved.filePath("install.zip"));
    updatesFeature.SetFileChooser(&chosen);
    QSignalSpy downloaded(&updatesFeature, &ClientUpdates::DownloadFinished);
    rig.MenuAction("Updatenow1")->trigger();
    EXPECT_TRUE(updatesFeature.Download().isVisible());
    ASSERT_TRUE(downloaded.wait(20000));
    EXPECT_TRUE(downloaded.at(0).at(0).toBool());
    EXPECT_EQ(QFileInfo(saved.filePath("install.zip")).size(), 500000);
    EXPECT_FALSE(updatesFeature.Download().isVisible());
    ASSERT_FALSE(rig.prompts.Log().isEmpty());
    EXPECT_EQ(rig.prompts.Log().last().caption, QString("Done"));
    EXPECT_EQ(rig.prompts.Log().last().text,
              QString("Downloading done.\rYou can now unzip and install the file"));
    EXPECT_TRUE(proxy.Log().contains("/Updates/LMT9/Client/install.zip"));
}

TEST(ClientUpdates, NothingNewIsSaidAndAFailedDownloadLeavesNoFile) {
    test::TempDir saved;
    test::UpdateSiteProcess updates;
    ASSERT_TRUE(updates.Start({}));
    test::WindowRig rig;
    SetServer(rig, updates.BaseUrl());
    ClientUpdates& feature = rig.main->Updates();
    QSignalSpy checked(&feature, &ClientUpdates::CheckFinished);
    ASSERT_TRUE(feature.Check(true));
    ASSERT_TRUE(checked.wait(20000));
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QString("Information"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QString("No PC-software updates available"));
    EXPECT_FALSE(feature.ClientNotice().isVisible());

    ChosenFile chosen(saved.filePath("install.zip"));
    feature.SetFileChooser(&chosen);
    QSignalSpy downloaded(&feature, &ClientUpdates::DownloadFinished);
    feature.DownloadNowClick();
    ASSERT_TRUE(downloaded.wait(20000));
    EXPECT_FALSE(downloaded.at(0).at(0).toBool());
    EXPECT_TRUE(QDir(saved.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(rig.prompts.Log().last().caption, QString("Failure"));
    EXPECT_TRUE(rig.prompts.Log().last().text.startsWith(
        "Unable to get the information from the internet\rMessage: "));
}

// With the automatic check on, the first show checks quietly; newer limiter
// firmware is announced once the limiter tells its version, and a check made
// while the limiter is known announces it at once.
TEST(ClientUpdates, FirstShowChecksAndNewerFirmwareIsAnnounced) {
    test::UpdateSiteProcess updates;
    ASSERT_TRUE(updates.Start({"--fwv", "2.1.9"}));
    test::WindowRig rig;
    test::FakeLimiter limiter(rig.server); // firmware 2.1.7
    SetServer(rig, updates.BaseUrl());
    {
        IniFile ini(rig.settings.Path());
        ini.WriteString(QStringLiteral("Internet"), QStringLiteral("AutoUpdate"),
                        QStringLiteral("TRUE"));
        ini.Save();
    }
    ClientUpdates& feature = rig.main->Updates();
    QSignalSpy checked(&feature, &ClientUpdates::CheckFinished);
    feature.FormShow(); // what the main window's first show calls
    ASSERT_TRUE(checked.wait(20000));
    EXPECT_TRUE(rig.prompts.Log().isEmpty()); // nothing said about a quiet check
    EXPECT_FALSE(feature.FirmwareNotice().isVisible());

    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FirmwareUpdateAvailable, 3000));
    EXPECT_TRUE(feature.FirmwareNotice().isVisible());
    feature.FirmwareNotice().close();

    ASSERT_TRUE(feature.Check(true));
    ASSERT_TRUE(checked.wait(20000));
    EXPECT_TRUE(feature.FirmwareNotice().isVisible());
    // Asked by hand: only the client's "nothing new" is said.
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].text, QString("No PC-software updates available"));
}

// "Update now" against a chunked reply whose chunk size overflows: Qt ends it
// "cleanly" with nothing in it. The install.zip the user had stays as it
// was and the failure is said, not "Downloading done".
TEST(ClientUpdates, BrokenDownloadKeepsTheOlderFile) {
    test::HostileHttpPeer peer;
    peer.Serve({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
                "FFFFFFFFFFFFFFFF\r\n\r\n"});
    test::TempDir saved;
    const QString older = saved.Write(QStringLiteral("install.zip"), "older installer");
    test::WindowRig rig;
    SetServer(rig, peer.BaseUrl());
    ClientUpdates& feature = rig.main->Updates();
    ChosenFile chosen(older);
    feature.SetFileChooser(&chosen);
    QSignalSpy downloaded(&feature, &ClientUpdates::DownloadFinished);
    feature.DownloadNowClick();
    ASSERT_TRUE(downloaded.wait(20000));
    EXPECT_FALSE(downloaded.at(0).at(0).toBool());
    EXPECT_EQ(saved.Read(QStringLiteral("install.zip")), QByteArray("older installer"));
    EXPECT_EQ(QDir(saved.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"install.zip"});
    ASSERT_FALSE(rig.prompts.Log().isEmpty());
    EXPECT_EQ(rig.prompts.Log().last().caption, QString("Failure"));
}

// A reply of 64 KB of line feeds is 65 536 lines without the marker: a few
// boxes say "nothing new", the last one how many more lines said it.
TEST(ClientUpdates, ManualCheckAnswersALineFloodWithAFewBoxes) {
    test::HostileHttpPeer peer;
    peer.Serve(test::HostileHttpPeer::Plain(QByteArray(64 * 1024, '\n')));
    test::WindowRig rig;
    SetServer(rig, peer.BaseUrl());
    ClientUpdates& feature = rig.main->Updates();
    QSignalSpy checked(&feature, &ClientUpdates::CheckFinished);
    ASSERT_TRUE(feature.Check(true));
    ASSERT_TRUE(checked.wait(20000));
    const auto& log = rig.prompts.Log();
    ASSERT_GE(log.size(), 1);
    EXPECT_LE(log.size(), 3);
    EXPECT_EQ(log[0].text, QString("No PC-software updates available"));
    EXPECT_TRUE(log.last().text.contains("65534")) << log.last().text.toStdString();
}

// Cancel in the download window: the download ends at once, the install.zip
// the user had stays as it was, and nothing is said about it.
TEST(ClientUpdates, CancelInTheDownloadWindowReplacesNothing) {
    test::HostileHttpPeer peer;
    peer.Serve(
        {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", QByteArray(1000, 'c'), 0, true});
    test::TempDir saved;
    const QString older = saved.Write(QStringLiteral("install.zip"), "older installer");
    test::WindowRig rig;
    SetServer(rig, peer.BaseUrl());
    ClientUpdates& feature = rig.main->Updates();
    ChosenFile chosen(older);
    feature.SetFileChooser(&chosen);
    QSignalSpy progress(&feature.Client(), &update::UpdateClient::DownloadProgress);
    QSignalSpy downloaded(&feature, &ClientUpdates::DownloadFinished);
    feature.DownloadNowClick();
    ASSERT_TRUE(progress.wait(10000));
    ASSERT_TRUE(feature.Download().isVisible());
    rig.Find<QPushButton>(&feature.Download(), "CancelButn")->click();
    // Cancel may end the download before click() returns.
    ASSERT_TRUE(!downloaded.isEmpty() || downloaded.wait(10000));
    EXPECT_FALSE(downloaded.at(0).at(0).toBool());
    EXPECT_FALSE(feature.Download().isVisible());
    EXPECT_EQ(saved.Read(QStringLiteral("install.zip")), QByteArray("older installer"));
    EXPECT_EQ(QDir(saved.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"install.zip"});
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
}
