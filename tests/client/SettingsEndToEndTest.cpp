// The settings file through the whole chain: lmtctl against lmtserver
// --headless on lmtsim's pseudo-terminal, all on 127.0.0.1 with free ports.

#include "ChainClient.h"
#include <features/FileChooser.h>
#include <features/SettingsDialog.h>
#include <features/SettingsFileCommands.h>
#include <features/TimeSlotsDialog.h>
#include <features/UpDownAdjuster.h>
#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>
#include <core/UploadHistory.h>

#include <Clock.h>
#include <Language.h>
#include <Wait.h>

#include <support/Process.h>
#include <support/RelayChain.h>
#include <support/ScriptedPrompts.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ChildProcess;
using lmt::test::Find;
using lmt::test::ProgramPath;
using lmt::test::SimProcess;

namespace {

// Fixture from RelayChainTest, which provides the simulator, server and temporary directory the
// chain tests use.
struct SettingsChain : lmt::test::RelayChainTest {
    using Ctl = CtlResult;
    // Runs lmtctl with the given arguments against the fixture's server and returns its exit code
    // and output lines.
    Ctl Run(const QStringList& command) { return RelayChain::Ctl(command); }

    // Returns an empty array when the file cannot be opened, so a size check fails instead of the
    // test stopping.
    QByteArray Bytes(const char* name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SettingsChain, SaveChangeLoadAndSaveAgain) {
    const Ctl save = Run({"save-settings", Path("factory.lmt")});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    const QByteArray factory = Bytes("factory.lmt");
    // 317 bytes is a 20-byte header, 7 settings bytes, 7 days of 9 bytes, 32 daylight-saving
    // records of 7 bytes and 3 graduation bytes: 20 + 7 + 63 + 224 + 3.
    ASSERT_EQ(factory.size(), 317);
    EXPECT_TRUE(factory.startsWith("LMT9 ConfigFile V1.0"));
    const Ctl show = Run({"show-settings", Path("factory.lmt")});
    ASSERT_EQ(show.exitCode, 0);
    EXPECT_EQ(show.out.value(0), QStringLiteral("Threshold: 100 dBA"));
    EXPECT_EQ(show.out.value(1), QStringLiteral("Output level: -3.0 dB"));
    EXPECT_EQ(show.out.filter(QStringLiteral("Daylight saving ")).size(), 32);

    // A threshold of 96 dBA and 3 dB on Monday morning.
    QByteArray changed = factory;
    // Offset 20 is the first settings byte, the threshold.
    changed[20] = char(96);
    // The week starts after the header and settings at 20 + 7 = 27. Monday is the second 9-byte
    // day, and byte 2 of a day is its first slot's attenuation.
    changed[27 + 9 + 2] = char(3);
    QFile out(Path("changed.lmt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(changed);
    out.close();
    const Ctl diff = Run({"diff-settings", Path("factory.lmt"), Path("changed.lmt")});
    ASSERT_EQ(diff.exitCode, 0);
    ASSERT_EQ(diff.out.size(), 2) << diff.out.join('|').toStdString();
    EXPECT_EQ(diff.out[0], QStringLiteral("Threshold: 100 dBA -> 96 dBA"));
    EXPECT_TRUE(diff.out[1].startsWith(QLatin1String("Monday: ")));

    const Ctl load = Run({"load-settings", Path("changed.lmt"), "--activate"});
    ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
    EXPECT_EQ(load.out.value(0), QStringLiteral("Loaded: ") + Path("changed.lmt"));
    EXPECT_EQ(load.out.value(2), QStringLiteral("Activated"));
    // The simulator prints REINIT once the activation reaches it.
    EXPECT_FALSE(sim.WaitForLine("REINIT", 5000).isNull());
    // The history's first erased entry (the fourth) now records the load.
    sim.Write("dump external 0x2262 1\n");
    EXPECT_EQ(sim.WaitForLine("002262:", 5000), QStringLiteral("002262: 07"));
    // Marker 74 and address 6 = 255 next to the new threshold.
    const Ctl block = Run({"read", "1", "0", "10"});
    ASSERT_EQ(block.exitCode, 0) << block.err.toStdString();
    // 0x60 is the new threshold 96, 0x4A is marker 74, and 0xFF is at address 6.
    EXPECT_EQ(block.out, QStringList{"60 C0 00 4A BA 84 FF 1E 14 0A"});

    // What the limiter holds now is the file again.
    const Ctl again = Run({"save-settings", Path("again.lmt")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(Bytes("again.lmt").toHex(' '), changed.toHex(' '));
}

TEST_F(SettingsChain, ADamagedFileIsRefusedBeforeAnythingIsSent) {
    QFile out(Path("damaged.lmt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 20 header bytes plus 297 zeros make the right 317 bytes, so only the header version makes
    // the file invalid.
    out.write(QByteArray("LMT9 ConfigFile V1.1") + QByteArray(297, '\0'));
    out.close();
    const Ctl load = Run({"load-settings", Path("damaged.lmt")});
    EXPECT_EQ(load.exitCode, 1);
    EXPECT_EQ(load.err, QStringLiteral("lmtctl: ") + Path("damaged.lmt") +
                            QStringLiteral(": Invalid configuration file!"));
    const Ctl block = Run({"read", "1", "0", "10"});
    // The threshold is still 0x64 (100) and address 6 still 0, so nothing was written.
    EXPECT_EQ(block.out, QStringList{"64 C0 00 4A BA 84 00 1E 14 0A"});
}

// Answers the file dialogs with one name.
class OneFile : public FileChooser {
public:
    // The same name is returned for saving and opening, so Loaddata1 reads back the file that
    // Storedata1 wrote.
    QString name;
    std::optional<QString> SaveFileName(QWidget*, const QString&, const QString&) override {
        return name;
    }
    std::optional<QString> OpenFileName(QWidget*, const QString&, const QString&) override {
        return name;
    }
};

// As an installer would: change the threshold and a time slot, store the
// settings to a file, change the threshold again, load the file back.
TEST_F(SettingsChain, TheClientStoresAndLoadsWhatWasChanged) {
    // The installer identity set here is what finds the history entry that the changes below
    // create.
    InstallerIdentity who;
    who.company = QStringLiteral("Geluidstechniek Test");
    who.number = 42;
    test::ChainClientSetup setup;
    setup.installer = who;
    test::ChainClient client(dir.filePath(QStringLiteral("LMT9.ini")), port, setup);
    ClientCore& core = client.core;
    MainWindow& main = client.main;
    ScriptedPrompts& prompts = client.prompts;
    OneFile chooser;
    chooser.name = Path("installer.lmt");
    main.SettingsFiles().SetFileChooser(&chooser);
    auto menu = [&](const char* name) {
        Find<QAction>(&main, QString::fromLatin1(name))->trigger();
    };
    menu("Connect1");
    // The settings commands need the limiter present and its serial number known.
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MessageArrived, 8000, [&] {
        return core.LimiterPresent() && core.Device().serialNumber.has_value();
    }));
    // Opens the system settings, waits for their values, and steps the threshold up by one per
    // step. The first Yes confirms the change and the second answer chooses whether to activate
    // it.
    auto raiseThreshold = [&](int steps, bool activate) {
        menu("Systemsettings1");
        ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MemoryAnswerArrived, 5000,
                                  [&] { return main.Settings().ValuesArrived(); }));
        for (int i = 0; i < steps; ++i)
            main.Settings().Adjuster(SettingField::Threshold)->Step(true);
        prompts.Script(Prompts::Yes);
        prompts.Script(activate ? Prompts::Yes : Prompts::No);
        main.Settings().close();
        // The first change waits for the history to load.
        ASSERT_TRUE(WaitForSignal(&main.Context().history, &UploadHistory::LoadingChanged, 8000,
                                  [&] { return !main.Settings().isVisible(); }));
    };
    auto runFileCommand = [&](const char* item) {
        menu(item);
        ASSERT_TRUE(WaitForSignal(&main.SettingsFiles(), &SettingsFileCommands::Finished, 15000,
                                  [&] { return !main.SettingsFiles().Running(); }));
    };

    // Raises the factory threshold of 100 by two steps.
    raiseThreshold(2, true); // 102 dBA
    menu("Timeslots1");
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::MemoryAnswerArrived, 5000,
                              [&] { return main.TimeSlots().WeekArrived(); }));
    // Index 1 is Monday; its first slot now starts at 07:30.
    main.TimeSlots().Days()->setCurrentIndex(1);
    main.TimeSlots().TimeEdit(0)->setText(QStringLiteral("07:30"));
    // Yes stores the time slots and No leaves them not activated.
    prompts.Script(Prompts::Yes);
    prompts.Script(Prompts::No);
    main.TimeSlots().close();
    ASSERT_FALSE(main.TimeSlots().isVisible());

    runFileCommand("Storedata1");
    raiseThreshold(1, false);     // 103 dBA, not activated
    // Scripted before the load so the load's "Activate changes?" question finds its answer.
    prompts.Script(Prompts::Yes); // activate what the file holds
    runFileCommand("Loaddata1");
    // Two prompts for each threshold change, two for the time slots and one on loading make 7;
    // storing the file asks nothing.
    ASSERT_EQ(prompts.Log().size(), 7) << prompts.Log().last().text.toStdString();
    EXPECT_EQ(prompts.Log().last().text, QStringLiteral("Activate changes?"));
    EXPECT_TRUE(main.isEnabled());

    // Let the server take everything queued here and send it to the limiter.
    core.RequestServerStatus();
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::ServerStatusArrived, 5000));
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::FreeSlotsChanged, 5000,
                              [&] { return !core.ServerBusy(); }));
    // What landed in the simulator's memory: the file's values, marker 74,
    // address 6 = 255.
    sim.Write("dump external 0 10\n");
    EXPECT_EQ(sim.WaitForLine("000000:", 5000),
              QStringLiteral("000000: 66 C0 00 4A BA 84 FF 1E 14 0A"));
    sim.Write("dump external 0x108 6\n");
    // Monday's times at 0x108: 07:30 (07 1E), then 19:00 and 23:00.
    EXPECT_EQ(sim.WaitForLine("000108:", 5000), QStringLiteral("000108: 07 1E 13 00 17 00"));

    // All four changes within two hours: one entry of ours, with every mark.
    const auto entries = main.Context().history.Entries();
    ASSERT_TRUE(entries.has_value());
    int ours = 0;
    for (const HistoryEntry& e : *entries) {
        // The company is compared after trimming, since the stored text may carry padding.
        if (e.identity.company.trimmed() != who.company)
            continue;
        ++ours;
        EXPECT_EQ(e.marks, HistoryMark::SystemSettings | HistoryMark::TimeSlots |
                               HistoryMark::DaylightSaving);
    }
    EXPECT_EQ(ours, 1);
}

} // namespace
