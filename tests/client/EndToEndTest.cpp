// The client core and lmtctl against the real chain: lmtserver --headless on
// lmtsim's pseudo-terminal, all on 127.0.0.1 with free ports.

#include "ChainClient.h"
#include <features/AboutDialog.h>
#include <features/LiveView.h>
#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>

#include <Clock.h>
#include <IniFile.h>
#include <Language.h>
#include <Wait.h>

#include <support/Process.h>
#include <support/QtPrinters.h>
#include <support/RelayChain.h>
#include <support/ScriptedPrompts.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ChildProcess;
using lmt::test::Find;
using lmt::test::ProgramPath;
using lmt::test::SimProcess;

namespace {

// The sim, server, port and dir fields used by these tests come from RelayChain.
struct Chain : ::testing::Test, lmt::test::RelayChain {
    using Ctl = CtlResult;
    void SetUp() override {
        // Tests are skipped, not failed, when lmtserver or lmtsim has not been built.
        const QString missing = MissingProgram({"lmtserver", "lmtsim"});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " not built";
    }

    // The simulator and the server on it; with a device, until the link is up,
    // else until the server is listening (it probes for the limiter then).
    void Start(const QStringList& simArgs = {"--baud", "0"}, bool withDevice = true) {
        // Serial 66051 is what the info, About and core checks below expect to read back.
        ASSERT_TRUE(StartSimulator(QStringList{"--serial", "66051"} + simArgs));
        if (!withDevice) {
            // Without a device the simulator is silenced, and its "line: silent" reply is awaited
            // before the server starts. The server then never sees a limiter.
            sim.Write("silent on\nstatus\n");
            ASSERT_FALSE(sim.WaitForLine("line: silent").isNull());
        }
        // With a device the server is ready once it logs "Receive Alive"; without one, "System
        // login" is the last line to wait for. A non-empty result is the failure text.
        const QString failed = StartServer(withDevice ? "Receive Alive" : "System login");
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    Ctl RunCtl(const QStringList& command, quint16 atPort = 0) {
        return RelayChain::Ctl(command, atPort);
    }
};

// The core alone, with scripted prompts, follows the limiter through login, status polls, firmware
// and serial reads, a write with read-back, and a server shutdown.
TEST_F(Chain, CoreLogsInAndFollowsTheLimiter) {
    Start();
    ProgramLanguage language;
    ScriptedPrompts prompts;
    ClientCore::Options options;
    options.netPort = port;
    options.statusPollMs = 200; // no need to wait 2 s for each poll here
    ClientCore core(language, prompts, options);
    core.Connect(QStringLiteral("127.0.0.1"));
    // Each wait is bounded at 5 s, so a stalled chain fails instead of hanging.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::LoginAccepted, 5000));
    EXPECT_EQ(core.Panel(StatusPanel::Connection), QStringLiteral("Connected"));
    // The device panel needs at least one status poll, which is why statusPollMs was shortened.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::PanelChanged, 5000, [&] {
        return core.Panel(StatusPanel::Device) == QLatin1String("LMT operating correctly");
    }));
    EXPECT_EQ(core.Panel(StatusPanel::Server), QStringLiteral("Server ready; Read/ write"));
    EXPECT_TRUE(core.LimiterPresent());
    EXPECT_TRUE(core.Menus().lmt);
    // Firmware and serial arrive as separate messages. The wait re-checks both on each
    // MessageArrived.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MessageArrived, 5000, [&] {
        return core.Device().limiterFirmware && core.Device().serialNumber;
    }));
    EXPECT_EQ(FirmwareText(*core.Device().limiterFirmware), QStringLiteral("V2.1 bld 7"));
    EXPECT_EQ(*core.Device().serialNumber, 66051u);
    EXPECT_EQ(core.LimiterLanguage(), 0); // the simulator starts in English

    // A write and its read-back through the whole chain.
    const QByteArray owner("LUMOR");
    core.StoreDataToEEPROM(1, 0x3000, owner);
    QByteArray seen;
    // A null owner with an always-true predicate makes this consumer take every owner-information
    // answer.
    core.Dispatch().AddMemoryConsumer(
        MemoryRoute::OwnerInformation, nullptr, [] { return true; },
        [&](const MemoryAnswer& a) { seen = a.data; });
    core.GetDataFromEEPROM(1, 0x3000, 5);
    // The predicate waits for the answer's data, not just any memory answer, since other reads may
    // arrive first.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MemoryAnswerArrived, 5000,
                              [&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, owner);
    // An empty prompt log means no dialog was raised during the whole exchange.
    EXPECT_TRUE(prompts.Log().isEmpty());

    // The server going away ends the session cleanly.
    ASSERT_TRUE(server.Terminate());
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::Disconnected, 5000));
    EXPECT_EQ(core.Panel(StatusPanel::Connection), QStringLiteral("Not connected"));
}

// Here the link is paced at 38400 baud instead of the unpaced default.
TEST_F(Chain, MainWindowConnectsAndTheAboutWindowShowsTheSimulator) {
    Start({"--baud", "38400"});
    test::ChainClientSetup setup;
    setup.statusPollMs = 200;
    // The ini file lives in the fixture's directory, so each run starts without one.
    test::ChainClient client(dir.filePath(QStringLiteral("LMT9.ini")), port, setup);
    ClientCore& core = client.core;
    MainWindow& main = client.main;
    ScriptedPrompts& prompts = client.prompts;
    ClientSettings& settings = client.settings;
    // A first start: LMT9.ini is written, the client goes to "localhost".
    EXPECT_EQ(IniFile(settings.Path()).ReadString("Connection", "IPAddress"),
              QStringLiteral("localhost"));
    // The menu action is triggered directly; the client connects to the "localhost" address just
    // written.
    Find<QAction>(&main, QStringLiteral("Connect1"))->trigger();
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::PanelChanged, 8000, [&] {
        return main.Panel(StatusPanel::Device)->text() == QLatin1String("LMT operating correctly");
    }));
    EXPECT_EQ(main.Panel(StatusPanel::Connection)->text(), QStringLiteral("Connected"));
    EXPECT_EQ(main.Panel(StatusPanel::Server)->text(), QStringLiteral("Server ready; Read/ write"));

    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MessageArrived, 5000, [&] {
        return core.Device().limiterFirmware && core.Device().serialNumber;
    }));
    Find<QAction>(&main, QStringLiteral("About1"))->trigger();
    AboutDialog& about = main.About();
    auto text = [&](const char* name) {
        return Find<QLabel>(&about, QString::fromLatin1(name))->text();
    };
    // Each About label shows "-" until its memory answer is decoded. The wait re-checks both
    // labels on each answer.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MemoryAnswerArrived, 5000, [&] {
        return text("GradLabel") != QLatin1String("-") && text("AliveLabel") != QLatin1String("-");
    }));
    EXPECT_EQ(text("FwVerLabel"), QStringLiteral("V2.1 bld 7"));
    EXPECT_EQ(text("SerialVal"), QStringLiteral("66051"));
    EXPECT_NE(text("PowerLabel"), QStringLiteral("-"));
    EXPECT_TRUE(prompts.Log().isEmpty());
}

TEST_F(Chain, MainWindowFollowsTheMicrophoneWithinOnePoll) {
    Start();
    test::ChainClientSetup setup;
    setup.statusPollMs = 500;
    test::ChainClient client(dir.filePath(QStringLiteral("LMT9.ini")), port, setup);
    ClientCore& core = client.core;
    MainWindow& main = client.main;
    ScriptedPrompts& prompts = client.prompts;
    auto* view = main.findChild<LiveView*>();
    ASSERT_TRUE(view);
    const LiveStatus& live = view->Model();
    auto text = [&](const char* name) {
        return Find<QLabel>(view, QString::fromLatin1(name))->text();
    };
    Find<QAction>(&main, QStringLiteral("Connect1"))->trigger();
    // The live model has no limit until a status and the slot data have both been read.
    ASSERT_TRUE(WaitForSignal(&live, &LiveStatus::Changed, 8000,
                              [&] { return live.Reading().limit.has_value(); }));
    // The simulator's threshold of 100 dBA less the attenuation of the slot running now.
    EXPECT_EQ(live.Limits().threshold, uint8_t(100));
    const LimitInForce limit = *live.Reading().limit;
    // The limit in force is the 100 dBA threshold less the running slot's attenuation. For
    // example, an attenuation of 6 gives 94 dBA.
    EXPECT_EQ(limit.dbA, 100 - limit.slotAttenuation);
    EXPECT_TRUE(text("LimitValue").startsWith(QStringLiteral("%1 dBA (").arg(limit.dbA)))
        << text("LimitValue").toStdString();

    // Within one poll (and the way through the server) of each change.
    const int onePoll = setup.statusPollMs + 400;
    // The simulator acknowledges each command with an "OK" line, awaited before timing the client.
    sim.Write("mic 95\n");
    ASSERT_FALSE(sim.WaitForLine("OK mic 95").isNull());
    EXPECT_TRUE(WaitForSignal(&live, &LiveStatus::Changed, onePoll, [&] {
        return text("LevelValue") == QLatin1String("95 dBA");
    })) << text("LevelValue").toStdString();
    EXPECT_EQ(text("AttenuationValue"), QStringLiteral("0.0 dB"));
    // A 105 dBA input against the 100 dBA limit is expected to show 5.0 dB attenuation and a
    // measured 100 dBA.
    sim.Write("mic 105\n");
    ASSERT_FALSE(sim.WaitForLine("OK mic 105").isNull());
    EXPECT_TRUE(WaitForSignal(&live, &LiveStatus::Changed, onePoll, [&] {
        return text("AttenuationValue") == QLatin1String("5.0 dB");
    })) << text("AttenuationValue").toStdString();
    EXPECT_EQ(text("LevelValue"), QStringLiteral("100 dBA")); // measured after limiting

    // With one second before a sanction (taken over on activation) it falls soon.
    const uint8_t oneSecond = 2; // half seconds
    // One byte of value 2 is written to bank 1 address 8, before the command that follows is
    // queued.
    core.StoreDataToEEPROM(1, 8, &oneSecond, 1);
    core.QueueCommand(0x81);
    EXPECT_TRUE(WaitForSignal(&live, &LiveStatus::Changed, 5000, [&] {
        return Find<QWidget>(view, QStringLiteral("SanctionMark"))->property("lit").toBool();
    }));
    EXPECT_TRUE(prompts.Log().isEmpty());
}

TEST_F(Chain, LmtctlInfoOnAPacedLinkWithinOneSecond) {
    // The --firmware value adds a special build number, shown as "spc 3" in the first line.
    Start({"--baud", "38400", "--firmware", "2.1.7.3"});
    const Ctl info = RunCtl({"info"});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    ASSERT_EQ(info.out.size(), 5) << info.out.join('|').toStdString();
    EXPECT_EQ(info.out[0], QStringLiteral("Firmware: V2.1 bld 7 spc 3"));
    EXPECT_EQ(info.out[1], QStringLiteral("Serial: 66051"));
    EXPECT_TRUE(info.out[2].startsWith(QLatin1String("Time used: ")));
    EXPECT_TRUE(info.out[3].startsWith(QLatin1String("Power cycles: ")));
    EXPECT_TRUE(info.out[4].startsWith(QLatin1String("Graduated until: ")) ||
                info.out[4] == QLatin1String("Graduation disabled"));
    // The run time is checked against one second and also printed, so slow runs remain visible
    // when they pass.
    EXPECT_LT(info.ms, 1000) << "lmtctl info took " << info.ms << " ms";
    std::printf("lmtctl info on a 38400 baud link: %lld ms\n", static_cast<long long>(info.ms));
}

TEST_F(Chain, LmtctlWritesReadsAndReportsStatus) {
    Start();
    // One write mixes notations: 0x4C, decimal 77 and $54. The read-back "4C 4D 54" shows all
    // three parsed to the same bytes.
    const Ctl write = RunCtl({"write", "1", "0x3000", "0x4C", "77", "$54"});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    const Ctl read = RunCtl({"read", "1", "0x3000", "3"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, QStringList{"4C 4D 54"});
    const Ctl status = RunCtl({"status"});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    ASSERT_EQ(status.out.size(), 5);
    EXPECT_TRUE(status.out[0].startsWith(QLatin1String("Status: ")));
    // The third status line, "Left: -3.0 dB", comes from the simulator's state.
    EXPECT_EQ(status.out[2], QStringLiteral("Left: -3.0 dB"));
}

TEST_F(Chain, LmtctlSaysWhenNoDeviceAnswers) {
    // Without a device, lmtctl must fail with exit code 1 and a single stderr message and print
    // nothing.
    Start({"--baud", "0"}, false);
    const Ctl info = RunCtl({"info"});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.err, QStringLiteral("lmtctl: no device connected to the server"));
    EXPECT_TRUE(info.out.isEmpty());
}

TEST_F(Chain, LmtctlSaysWhenNoServerListens) {
    // A free port has nothing listening, so the connection attempt is refused.
    const quint16 nobody = lmt::test::FreeTcpPort();
    const Ctl info = RunCtl({"info"}, nobody);
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_TRUE(info.err.startsWith(QLatin1String("lmtctl: no server at 127.0.0.1 port ")))
        << info.err.toStdString();
}

} // namespace
