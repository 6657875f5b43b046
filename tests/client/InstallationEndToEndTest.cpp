// The service functions through the whole chain: the main window on
// lmtserver --headless on lmtsim. The automatic installation against the
// simulator's acoustic model: the microphone ends at the maximum entered and
// the change is in the upload history (the waits are shortened; the steps are
// the procedure's). A note survives disconnecting and connecting again.

#include "ChainClient.h"
#include <features/AutoInstallDialog.h>
#include <features/DisplayDialog.h>
#include <features/LevelEntryDialog.h>
#include <features/ServiceDialog.h>
#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>
#include <core/NoteReader.h>
#include <core/UploadHistory.h>

#include <Clock.h>
#include <Language.h>
#include <Wait.h>

#include <support/Process.h>
#include <support/RelayChain.h>
#include <support/ScriptedPrompts.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ChildProcess;
using lmt::test::Find;
using lmt::test::ProgramPath;
using lmt::test::SimProcess;

namespace {

// Each test calls Start before building its client, so the simulator and the server are running
// first. SetUp skips the test when lmtserver or lmtsim is not built, so no test runs against half
// a chain.
struct InstallChain : ::testing::Test, lmt::test::RelayChain {
    void SetUp() override {
        const QString missing = MissingProgram({"lmtserver", "lmtsim"});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " not built";
    }

    // The simulator and the server on it, until the server hears the device.
    void Start(const QStringList& simArgs = {},
               const QString& ready = QStringLiteral("Receive Alive")) {
        ASSERT_TRUE(StartSimulator(QStringList{"--baud", "0"} + simArgs));
        // StartServer gives back an empty string on success and the failure text otherwise. It
        // waits for `ready` in the server's output: "Receive Alive" by default, while the display
        // test waits for the display status line.
        const QString failed = StartServer(ready);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }

    // The simulator's own view: what its microphone reports now, in dBA.
    double SimMicrophone() {
        // The status line that mentions the limiter carries " mic <number> dBA". For example, "
        // mic 99.6 dBA" gives 99.6. A line without it gives -1, which lies far outside the one dBA
        // the installation test allows.
        sim.Write("status\n");
        const QString line = sim.WaitForLine(QStringLiteral("device: limiter"));
        const auto m = QRegularExpression(QStringLiteral(" mic ([0-9.]+) dBA")).match(line);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
};

TEST_F(InstallChain, TheMicrophoneEndsAtTheMaximumAndTheHistoryHasTheEntry) {
    Start();
    InstallerIdentity who;
    who.company = QStringLiteral("Soundcheck Installations");
    who.number = 4711;
    // These shortened timings drive the installation: samples at 100 ms ticks, reductions every
    // 200 ms, and five samples per reading.
    InstallTimes fast;
    fast.sampleTickMs = 100;
    fast.reductionTickMs = 200;
    // Room for the write, the re-init and the simulator taking the level over,
    // also on a busy machine.
    fast.nearMs = fast.adjustedMs = fast.farMs = 1000;
    fast.samples = 5;
    fast.statusPollMs = 100;
    test::ChainClientSetup setup;
    setup.installer = who;
    setup.installTimes = fast;
    test::ChainClient client(dir.filePath(QStringLiteral("LMT9.ini")), port, setup);
    ClientCore& core = client.core;
    MainWindow& main = client.main;
    ScriptedPrompts& prompts = client.prompts;
    // Connecting counts as done only when the device panel reads "LMT operating correctly", not at
    // the first panel change.
    Find<QAction>(&main, QStringLiteral("Connect1"))->trigger();
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::PanelChanged, 8000, [&] {
        return main.Panel(StatusPanel::Device)->text() == QLatin1String("LMT operating correctly");
    }));

    Find<QAction>(&main, QStringLiteral("Autoinstall1"))->trigger(); // "OK" to the warning
    AutoInstallDialog& dialog = main.AutoInstall();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(main.isEnabled());
    auto* start = Find<QPushButton>(&dialog, QStringLiteral("StartBut"));
    auto* level = Find<QLineEdit>(&dialog.LevelEntry(), QStringLiteral("Level"));
    start->click(); // silence, mixer
    start->click(); // amplifiers
    start->click(); // the maximum
    // After the third Start the procedure asks for the maximum level before it goes on.
    ASSERT_TRUE(dialog.LevelEntry().isVisible());
    level->setText(QStringLiteral("100"));
    // The key press takes the entered 100 as the maximum. Start becomes enabled only after that,
    // which the next assertion checks.
    dialog.LevelEntry().LevelKeyPress();
    ASSERT_TRUE(start->isEnabled());
    start->click(); // the output calibration runs
    AutoInstallation& install = dialog.Procedure();
    // The wait ends on step 4 or on the procedure stopping. The assertion after it tells these
    // apart and prints the memo as the reason.
    ASSERT_TRUE(WaitForSignal(&install, &AutoInstallation::Changed, 60000, [&] {
        return install.Step() == 4 || !install.Running();
    })) << install.Memo().toStdString();
    ASSERT_EQ(install.Step(), 4) << install.Memo().toStdString();
    // This requires at least three adjustment rounds, so the output was corrected repeatedly
    // rather than hit at once.
    EXPECT_GT(install.Rounds(), 2);
    // Let the last output level reach the limiter, then ask the simulator.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::LimiterStatusArrived, 5000));
    EXPECT_NEAR(SimMicrophone(), 100.0, 1.0);

    // The calibrated meter agrees with the limiter: nothing to correct.
    ASSERT_TRUE(dialog.LevelEntry().isVisible());
    // Entering the limiter's own reading as the meter value leaves nothing to correct, so the last
    // Start finishes the installation.
    level->setText(QString::number(*install.LimiterReading()));
    dialog.LevelEntry().LevelKeyPress();
    start->click();
    // The history changes first, then a memory answer arrives; the dialog is enabled again only
    // after both.
    ASSERT_TRUE(WaitForSignal(&main.Context().history, &UploadHistory::EntriesChanged, 10000));
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MemoryAnswerArrived, 5000,
                              [&] { return dialog.isEnabled(); }));
    const auto entries = main.Context().history.Entries();
    ASSERT_TRUE(entries.has_value());
    // The simulator's history holds older entries of the same installer.
    int marked = 0;
    for (const auto& e : *entries)
        marked += e.Listed() && e.marks == 0x01 && e.identity.number == 4711u && e.When() &&
                  e.When()->date() >= QDate::currentDate().addDays(-1);
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(install.Memo(), QStringLiteral("The LMT9 is now calibrated!"));
    auto* done = Find<QPushButton>(&dialog, QStringLiteral("CancelBut"));
    EXPECT_EQ(done->text(), QStringLiteral("Done"));
    done->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(prompts.Log().size() == 1) << prompts.Log().size(); // the opening warning only
}

TEST_F(InstallChain, ANoteAddedIsReadBackAfterConnectingAgain) {
    Start();
    test::ChainClient client(dir.filePath(QStringLiteral("LMT9.ini")), port);
    ClientCore& core = client.core;
    MainWindow& main = client.main;
    ScriptedPrompts& prompts = client.prompts;
    ClientSettings& settings = client.settings;
    // This helper connects, waits for the healthy device panel, then types the service code into
    // the main window to open the service dialog. It succeeds only once that dialog has listed its
    // notes, and it is reused after reconnecting.
    const auto connectAndOpen = [&] {
        Find<QAction>(&main, QStringLiteral("Connect1"))->trigger();
        if (!WaitForSignal(&core, &ClientCore::PanelChanged, 8000, [&] {
                return main.Panel(StatusPanel::Device)->text() ==
                       QLatin1String("LMT operating correctly");
            }))
            return false;
        QTest::keyClicks(&main, settings.ServiceCode());
        return main.Service().isVisible() &&
               WaitForSignal(&main.Service().Reader(), &NoteReader::Listed, 8000);
    };
    ASSERT_TRUE(connectAndOpen());
    ServiceDialog& service = main.Service();
    auto* box = Find<QComboBox>(&service, QStringLiteral("NoteBox"));
    // The notes the simulator already holds are counted first, so the test holds whatever the list
    // started with.
    const int before = box->count();
    Find<QPushButton>(&service, QStringLiteral("AddNew"))->click();
    Find<QLineEdit>(&service, QStringLiteral("Subject"))->setText(QStringLiteral("Mic replaced"));
    Find<QPlainTextEdit>(&service, QStringLiteral("Memo1"))
        ->setPlainText(QStringLiteral("New capsule, serial 4412\nCalibrated at 94 dB"));
    Find<QPushButton>(&service, QStringLiteral("DoneBut"))->click();
    // Saving lists the notes again; the box grows by exactly one.
    ASSERT_TRUE(WaitForSignal(&service.Reader(), &NoteReader::Listed, 8000));
    ASSERT_EQ(box->count(), before + 1);
    service.close();

    Find<QAction>(&main, QStringLiteral("Disconnect1"))->trigger();
    // The wait requires both the Disconnected signal and a closed socket before the test connects
    // again.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::Disconnected, 8000,
                              [&] { return !core.SocketConnected(); }));
    ASSERT_TRUE(connectAndOpen());
    // This is the same combo box object, filled again from the limiter when the dialog reopens.
    ASSERT_EQ(box->count(), before + 1);
    EXPECT_EQ(box->itemText(before), QStringLiteral("Mic replaced"));
    box->setCurrentIndex(before);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. It is
    // emitted by hand so the dialog reads the chosen note's memo.
    Q_EMIT box->activated(before);
    ASSERT_TRUE(WaitForSignal(&service.Reader(), &NoteReader::MemoRead, 8000));
    EXPECT_EQ(Find<QPlainTextEdit>(&service, QStringLiteral("Memo1"))->toPlainText(),
              QStringLiteral("New capsule, serial 4412\nCalibrated at 94 dB"));
    EXPECT_TRUE(prompts.Log().isEmpty());
}

// The simulator is started with a display unit, and the server is ready once it reports the
// display's status.
TEST_F(InstallChain, TheDisplayUnitsSettingsAreWrittenAndReadBack) {
    Start({"--display"}, QStringLiteral("Receive Display system status"));
    test::ChainClient client(dir.filePath(QStringLiteral("LMT9.ini")), port);
    ClientCore& core = client.core;
    MainWindow& main = client.main;
    ScriptedPrompts& prompts = client.prompts;
    Find<QAction>(&main, QStringLiteral("Connect1"))->trigger();
    // Once the display firmware is known, the Display menu entry is enabled.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MessageArrived, 8000,
                              [&] { return core.Device().displayFirmware.has_value(); }));
    QAction* display = Find<QAction>(&main, QStringLiteral("Display1"));
    ASSERT_TRUE(display->isEnabled());
    DisplayDialog& dialog = main.DisplayUnit();
    // Opening counts as done when the reading panel is hidden, that is, once the settings have
    // been read.
    const auto open = [&] {
        display->trigger();
        return WaitForSignal(&core, &ClientCore::MessageArrived, 8000,
                             [&] { return !dialog.Reading().PanelVisible(); });
    };
    ASSERT_TRUE(open());
    ASSERT_TRUE(dialog.AsRead().has_value());
    // Before any edit, the dialog shows exactly what it read.
    EXPECT_EQ(dialog.Shown(), *dialog.AsRead());
    const bool wasReduction = dialog.AsRead()->bar == DisplaySettings::Bar::Reduction;
    // The bar function is flipped to the other choice, so the change is real whatever the unit
    // held before.
    Find<QRadioButton>(&dialog, wasReduction ? "FuncVU" : "FuncReduct")->setChecked(true);
    Find<QRadioButton>(&dialog, "Low1")->setChecked(true);
    // Closing with changes asks two questions; both are answered yes, and the log size checks that
    // both were asked.
    prompts.Script(Prompts::Yes);
    prompts.Script(Prompts::Yes);
    dialog.close();
    ASSERT_EQ(prompts.Log().size(), 2);
    EXPECT_FALSE(dialog.isVisible());
    // The "yes" to taking the changes over reaches the display unit.
    EXPECT_TRUE(WaitForSignal(sim.Process(), &QProcess::readyReadStandardOutput, 5000, [&] {
        sim.Drain();
        return sim.AllOutput().contains(QStringLiteral("DISPLAY settings activated"));
    })) << sim.AllOutput().toStdString();
    ASSERT_TRUE(open());
    EXPECT_EQ(dialog.AsRead()->bar,
              wasReduction ? DisplaySettings::Bar::VuMeter : DisplaySettings::Bar::Reduction);
    EXPECT_EQ(dialog.AsRead()->digits, DisplaySettings::Intensity::Low);
    dialog.close();
    EXPECT_EQ(prompts.Log().size(), 2); // unchanged: nothing asked
}

} // namespace
