// The settings dialog, the time-slot dialog and "To file" / "From file",
// offscreen on the scripted server, driven through their objectNames.

#include "SettingsSample.h"
#include "WindowRig.h"

#include <features/BusyWindow.h>
#include <features/DaylightSavingDialog.h>
#include <features/GraduationDialog.h>
#include <features/SettingsDialog.h>
#include <features/SettingsFileCommands.h>
#include <features/TimeSlotsDialog.h>
#include <features/UpDownAdjuster.h>

#include <core/UploadHistory.h>

#include <MemoryMap.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::WindowRig;

namespace {

// Window rig whose fake limiter holds the sample and whose settings store an installer identity
// with a company name; the helpers split what the limiter received into settings writes and
// history writes.
struct SettingsRig : WindowRig {
    FakeLimiter limiter{server};

    SettingsRig() {
        // HoldSample runs in the constructor, before the menu connects, so the first reads already
        // find the sample.
        lmt::test::HoldSample(limiter);
        InstallerIdentity who;
        who.company = QStringLiteral("Soundcheck");
        settings.StoreInstaller(who);
    }
    static bool HistoryWrite(const LimiterMessage& m) {
        // A write to area 1 whose big-endian address lies in the upload history's range;
        // HistoryMarks looks for these and Sent leaves them out.
        const int at = m.Data[4] << 8 | m.Data[5];
        return m.Command() == 0x87 && m.Data[3] == 1 && mem::UploadHistory.Whole().Contains(at);
    }
    // The marks the change wrote into the history: the limiter's five entries
    // are erased, so the first one is taken.
    int HistoryMarks() {
        // Settling first lets the history writes land; the mark is the data byte of the write to
        // 0x200A (0x2002 + 8), and -1 means no such write was seen.
        Settle();
        for (const LimiterMessage& m : limiter.received)
            if (HistoryWrite(m) && (m.Data[4] << 8 | m.Data[5]) == 0x2002 + 8)
                return m.Data[6];
        return -1;
    }
    // Closes a window whose upload waits for the history to load.
    bool CloseAndWait(QWidget& window) {
        // The upload that closing starts waits for the history to load, so the wait follows
        // LoadingChanged until the window has gone, for at most 3 s.
        window.close();
        return WaitForSignal(&main->Context().history, &UploadHistory::LoadingChanged, 3000,
                             [&] { return !window.isVisible(); });
    }

    bool Ready() {
        // Connects through the menu, as a user would; clearing received afterwards keeps the reads
        // of connecting out of Sent.
        if (!ConnectFromMenu() || !LimiterAppears() || !Settle())
            return false;
        limiter.received.clear();
        return true;
    }
    // The writes and commands that reached the limiter since Ready().
    QList<LimiterMessage> Sent() {
        Settle();
        QList<LimiterMessage> out;
        // Reads (0x88), 0x85 frames and history writes are dropped, leaving settings writes and
        // commands in the order they arrived.
        for (const LimiterMessage& m : limiter.received)
            if (m.Command() != 0x88 && m.Command() != 0x85 && !HistoryWrite(m))
                out << m;
        return out;
    }
    static QString Payload(const LimiterMessage& m) {
        // Bytes Data[1] to Data[Length] as upper-case spaced hex, command first: "87 01 01 00 03
        // 40" is a write (87) of one byte to area 1, address 0x0003, value 0x40.
        QByteArray b;
        for (int i = 1; i <= m.Length; ++i)
            b.append(char(m.Data[size_t(i)]));
        return QString::fromLatin1(b.toHex(' ')).toUpper();
    }
    QStringList SentPayloads() {
        QStringList out;
        for (const LimiterMessage& m : Sent())
            out << Payload(m);
        return out;
    }
};

// --- Settings dialog -------------------------------------------------------------------

struct SettingsFormRig : SettingsRig {
    SettingsDialog& form() { return main->Settings(); }
    QString Label(const char* name) { return Find<QLabel>(&form(), name)->text(); }
    // The wait ends only when the dialog says its values are in, not on the first memory answer.
    bool Open(const char* menuItem) {
        if (!Ready())
            return false;
        MenuAction(menuItem)->trigger();
        return WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                             [this] { return form().ValuesArrived(); });
    }
    void Click(const char* adjuster, bool up, int times = 1) {
        // Each click presses the adjuster's own tool button named "up" or "down", the same path a
        // user takes.
        auto* a = Find<UpDownAdjuster>(&form(), adjuster);
        for (int i = 0; i < times; ++i)
            Find<QToolButton>(a, up ? "up" : "down")->click();
    }
};

TEST(SettingsDialog, ShowsTheValuesInTheirFormats) {
    SettingsFormRig rig;
    // Time before sanction counts half seconds: 3 shows as 1.5 s, just as the power-up byte 10
    // shows as 5.0 s below.
    rig.limiter.area1[8] = 3;  // time before sanction: 1.5 s
    rig.limiter.area1[3] = 64; // a write was cut off
    ASSERT_TRUE(rig.Open("Audiosettings1"));
    EXPECT_EQ(rig.form().windowTitle(), QStringLiteral("LMT Settings"));
    // The main window stays disabled while the dialog is open and is enabled again once it closes.
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_EQ(rig.Label("THLDVal"), QStringLiteral("100 dBA"));
    EXPECT_EQ(rig.Label("OutputLevel"), QStringLiteral("\u22123.5 dB"));
    EXPECT_EQ(rig.Label("MicrophoneCal"), QStringLiteral("0.0 dB"));
    EXPECT_EQ(rig.Label("MaxAttLabel"), QStringLiteral("\u221230.0 dB"));
    EXPECT_EQ(rig.Label("SancDur"), QStringLiteral("30 s"));
    EXPECT_EQ(rig.Label("ToSanction"), QStringLiteral("1.5 s"));
    EXPECT_EQ(rig.Label("PwrupDel"), QStringLiteral("5.0 s"));
    // 64 in the validity byte shows as No; the sample's 74 shows as Yes.
    EXPECT_EQ(rig.Label("ConfValid"), QStringLiteral("No"));
    EXPECT_FALSE(rig.Find<QLabel>(&rig.form(), "Readingdata")->isVisible());
    // Audiosettings1 opens the dialog for viewing, so the adjusters are hidden.
    EXPECT_FALSE(rig.Find<UpDownAdjuster>(&rig.form(), "THLDUpDown")->isVisible());
    // View mode: whatever moved, closing asks nothing and writes nothing.
    rig.form().Adjuster(SettingField::Threshold)->Step(true);
    rig.form().close();
    EXPECT_FALSE(rig.form().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Sent().isEmpty());
}

TEST(SettingsDialog, AdjustWithoutAChangeWritesNothing) {
    SettingsFormRig rig;
    ASSERT_TRUE(rig.Open("Systemsettings1"));
    EXPECT_TRUE(rig.Find<UpDownAdjuster>(&rig.form(), "THLDUpDown")->isVisible());
    EXPECT_EQ(rig.Label("ConfValid"), QStringLiteral("Yes"));
    // Moved and moved back is no change either.
    rig.Click("OutputUpDown", true, 3);
    EXPECT_EQ(rig.Label("OutputLevel"), QStringLiteral("\u22122.0 dB"));
    rig.Click("OutputUpDown", false, 3);
    rig.form().close();
    EXPECT_FALSE(rig.form().isVisible());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Sent().isEmpty());
}

TEST(SettingsDialog, AChangeIsWrittenBetweenTheMarkersAndActivated) {
    SettingsFormRig rig;
    ASSERT_TRUE(rig.Open("Systemsettings1"));
    // Two clicks raise the threshold from 100 to 102; one down click takes time before sanction
    // from 20 to 19, shown as 9.5 s.
    rig.Click("THLDUpDown", true, 2);
    rig.Click("TimeToSancUpDown", false);
    EXPECT_EQ(rig.Label("THLDVal"), QStringLiteral("102 dBA"));
    EXPECT_EQ(rig.Label("ToSanction"), QStringLiteral("9.5 s"));
    rig.prompts.Script(Prompts::Yes); // upload
    rig.prompts.Script(Prompts::Yes); // activate
    ASSERT_TRUE(rig.CloseAndWait(rig.form()));
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Settings changed!"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Upload new settings?"));
    EXPECT_EQ(rig.prompts.Log()[1].caption, QStringLiteral("Settings changed"));
    EXPECT_EQ(rig.prompts.Log()[1].text, QStringLiteral("Activate changes?"));
    // Marker 0x40 at address 3; then 66 C0 at address 0 (threshold 102 and the mic byte); then six
    // bytes at address 4, ending 13 0A for 19 and power-up 10; marker 0x4A; and 0x81 for the
    // activate answer.
    EXPECT_EQ(rig.SentPayloads(),
              (QStringList{"87 01 01 00 03 40", "87 02 01 00 00 66 C0",
                           "87 06 01 00 04 B9 84 00 1E 13 0A", "87 01 01 00 03 4A", "81"}));
    // The change is recorded in the history with the system-settings mark.
    EXPECT_EQ(rig.HistoryMarks(), HistoryMark::SystemSettings);
}

TEST(SettingsDialog, ClosingWhileReadingAsksAndNoKeepsItOpen) {
    SettingsFormRig rig;
    ASSERT_TRUE(rig.Ready());
    // A silent limiter never answers, so the dialog stays in its reading state with Readingdata
    // shown.
    rig.limiter.silent = true;
    rig.MenuAction("Systemsettings1")->trigger();
    EXPECT_TRUE(rig.Find<QLabel>(&rig.form(), "Readingdata")->isVisible());
    // No keeps the dialog open; the second close, answered Yes, hides it and gives the main window
    // back without any write.
    rig.prompts.Script(Prompts::No);
    rig.form().close();
    EXPECT_TRUE(rig.form().isVisible());
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Downloading in progress"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Abort transmission?"));
    rig.prompts.Script(Prompts::Yes);
    rig.form().close();
    EXPECT_FALSE(rig.form().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_TRUE(rig.Sent().isEmpty());
}

// The main window's live view reads the first block as well, and its answer
// reaches the dialog too: two first blocks are not both blocks, and a change
// never writes the second block's fields before the limiter's values are in.
TEST(SettingsDialog, AFirstBlockReadElsewhereDoesNotStandInForTheSecond) {
    SettingsFormRig rig;
    ASSERT_TRUE(rig.Ready());
    // Silent, so only the frames sent by hand below reach the core.
    rig.limiter.silent = true;
    rig.MenuAction("Systemsettings1")->trigger();
    QSignalSpy answers(rig.core.get(), &ClientCore::MemoryAnswerArrived);
    // An answer (0x89) with six bytes from area 1, address 0x0000: the first block as HoldSample
    // holds it.
    const LimiterMessage first =
        LimiterMessage::Make({0x89, 6, 1, 0, 0, 100, 192, 0, 74, 185, 132});
    rig.server.SendFrame(first);
    // The same first block arrives twice; two copies of it do not count as the second block.
    rig.server.SendFrame(first);
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                              [&] { return answers.count() >= 2; }));
    EXPECT_FALSE(rig.form().ValuesArrived());
    EXPECT_TRUE(rig.Find<QLabel>(&rig.form(), "Readingdata")->isVisible());

    rig.limiter.silent = false;
    // The second block: three bytes from address 7 (sanction 30, time before sanction 20, power-up
    // 10); only now are the values in.
    rig.server.SendFrame(LimiterMessage::Make({0x89, 3, 1, 0, 7, 30, 20, 10}));
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                              [&] { return rig.form().ValuesArrived(); }));
    EXPECT_EQ(rig.Label("SancDur"), QStringLiteral("30 s"));
    rig.Click("THLDUpDown", true);
    rig.prompts.Script(Prompts::Yes); // upload
    rig.prompts.Script(Prompts::No);  // activate
    ASSERT_TRUE(rig.CloseAndWait(rig.form()));
    // The third payload is the six-byte block at address 4, carrying 1E 14 0A from the second
    // block as read.
    EXPECT_EQ(rig.SentPayloads().value(2), QStringLiteral("87 06 01 00 04 B9 84 00 1E 14 0A"));
}

TEST(SettingsDialog, OwnerInfoAsksForTheOwnersDialog) {
    SettingsFormRig rig;
    ASSERT_TRUE(rig.Open("Systemsettings1"));
    QList<bool> asked;
    // The owners dialog stands in: it keeps the settings dialog disabled.
    QObject::disconnect(&rig.form(), &SettingsDialog::OwnerInfoRequested, nullptr, nullptr);
    QObject::connect(&rig.form(), &SettingsDialog::OwnerInfoRequested,
                     [&](bool editable) { asked << editable; });
    rig.Find<QPushButton>(&rig.form(), "OwnerInfo")->click();
    // Opened for adjusting, the request carries true.
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_FALSE(rig.form().isEnabled());
    rig.form().OwnerInfoClosed();
    EXPECT_TRUE(rig.form().isEnabled());
}

// --- Time-slot dialog ------------------------------------------------------------------

TEST(SettingsDialog, WriteToLmtRunsTheCloseQuestionsAndWrites) {
    SettingsFormRig rig;
    ASSERT_TRUE(rig.Open("Systemsettings1"));
    rig.Click("THLDUpDown", true, 2);
    rig.prompts.Script(Prompts::Yes); // upload
    rig.prompts.Script(Prompts::Yes); // activate
    // Write to LMT asks the same two questions as closing and then hides the dialog, which the
    // wait on LoadingChanged picks up.
    rig.Find<QPushButton>(&rig.form(), "WriteToLMT")->click();
    ASSERT_TRUE(WaitForSignal(&rig.main->Context().history, &UploadHistory::LoadingChanged, 3000,
                              [&] { return !rig.form().isVisible(); }));
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Upload new settings?"));
    // The second payload is the threshold block, 0x66 = 102.
    EXPECT_EQ(rig.SentPayloads().value(1), QStringLiteral("87 02 01 00 00 66 C0"));
}

// Every window that reads the limiter finishes with visible buttons: "Write to
// LMT" only where it may write, "Close" always, both on the close box's path.
TEST(FinishButtons, WriteOnlyWhenAdjustingAndCloseGivesTheMainWindowBack) {
    // One row per menu item: the window it opens, and whether Write to LMT must show there.
    struct Case {
        const char* menu;
        QWidget* (*window)(MainWindow&);
        bool writes;
    };
    const Case cases[] = {
        {"Audiosettings1", [](MainWindow& m) -> QWidget* { return &m.Settings(); }, false},
        {"Systemsettings1", [](MainWindow& m) -> QWidget* { return &m.Settings(); }, true},
        {"Timeslots2", [](MainWindow& m) -> QWidget* { return &m.TimeSlots(); }, false},
        {"Timeslots1", [](MainWindow& m) -> QWidget* { return &m.TimeSlots(); }, true},
        {"DST2", [](MainWindow& m) -> QWidget* { return &m.DaylightSaving(); }, false},
        {"DST1", [](MainWindow& m) -> QWidget* { return &m.DaylightSaving(); }, true},
        {"Graduate2", [](MainWindow& m) -> QWidget* { return &m.Graduation(); }, false},
        {"Graduate1", [](MainWindow& m) -> QWidget* { return &m.Graduation(); }, true},
    };
    SettingsRig rig;
    ASSERT_TRUE(rig.Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        // All cases run in one rig, so each starts from the state the previous case's Close left
        // behind.
        rig.MenuAction(c.menu)->trigger();
        QWidget* window = c.window(*rig.main);
        ASSERT_TRUE(window->isVisible());
        // Settle returns once every read asked has been answered, so the buttons checked are those
        // shown after loading.
        ASSERT_TRUE(rig.Settle()); // everything asked has been answered
        EXPECT_EQ(rig.Find<QPushButton>(window, "WriteToLMT")->isVisible(), c.writes);
        auto* close = rig.Find<QPushButton>(window, "CloseButton");
        EXPECT_TRUE(close->isVisible());
        close->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(rig.main->isEnabled());
    }
    EXPECT_TRUE(rig.prompts.Log().isEmpty()); // nothing changed, nothing asked
}

struct SlotsRig : SettingsRig {
    TimeSlotsDialog& form() { return main->TimeSlots(); }
    // The text as the edit shows it.
    QString Text(const char* name) { return Find<QLineEdit>(&form(), name)->displayText(); }
    void Type(const char* name, const char* text) {
        Find<QLineEdit>(&form(), name)->setText(QString::fromLatin1(text));
    }
    bool Open(const char* menuItem) {
        if (!Ready())
            return false;
        MenuAction(menuItem)->trigger();
        return WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                             [this] { return form().WeekArrived(); });
    }
    // Tabs switch through Days, where the dialog checks the day being left.
    void Tab(int tab) { form().Days()->setCurrentIndex(tab); }
};

TEST(TimeSlotsDialog, MidnightShowsSlotThreeOfTheDayBefore) {
    SlotsRig rig;
    // Attenuations sit four bytes per day from 0x138, Sunday first; offset 2 is slot 3, and
    // Saturday's four begin 24 bytes on (0x138 + 4 × 6).
    rig.limiter.area1[0x138 + 2] = 5;       // Sunday, slot 3
    rig.limiter.area1[0x138 + 24 + 2] = 12; // Saturday, slot 3
    ASSERT_TRUE(rig.Open("Timeslots2"));
    EXPECT_EQ(rig.form().windowTitle(), QStringLiteral("Time slots"));
    EXPECT_EQ(rig.form().Days()->tabText(0), QStringLiteral("Sunday"));
    EXPECT_TRUE(rig.form().Days()->isEnabled());
    rig.Tab(0);
    // On Sunday slot 0 shows Saturday's slot 3, so the week wraps round: −12 dB; Monday's slot 0
    // shows Sunday's 5.
    EXPECT_EQ(rig.Text("TS0Att"), QStringLiteral("\u221212 dB"));
    EXPECT_EQ(rig.Text("TS3Att"), QStringLiteral("\u22125 dB"));
    rig.Tab(1);
    EXPECT_EQ(rig.Text("TS0Att"), QStringLiteral("\u22125 dB"));
    // Times sit eight bytes per day from 0x100 as hour and minute pairs; HoldSample gives 08:00,
    // 19:00 and 23:d, d being the day index.
    EXPECT_EQ(rig.Text("TS1Time"), QStringLiteral("08:00"));
    EXPECT_EQ(rig.Text("TS3Time"), QStringLiteral("23:01")); // Monday's minute is its index
    // Slot 1's attenuation is the day's first attenuation byte, 6.
    EXPECT_EQ(rig.Text("TS1Att"), QStringLiteral("\u22126 dB"));
    // View mode: nothing to edit, nothing written.
    EXPECT_TRUE(rig.Find<QLineEdit>(&rig.form(), "TS1Time")->isReadOnly());
    EXPECT_FALSE(rig.Find<UpDownAdjuster>(&rig.form(), "TS1UpDown")->isVisible());
    rig.form().close();
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Sent().isEmpty());
}

TEST(TimeSlotsDialog, AdjustWithoutAChangeWritesNothing) {
    SlotsRig rig;
    ASSERT_TRUE(rig.Open("Timeslots1"));
    EXPECT_FALSE(rig.Find<QLineEdit>(&rig.form(), "TS1Time")->isReadOnly());
    // Each tab left is checked, none has changed, so closing asks and writes nothing.
    for (int tab : {3, 6, 0})
        rig.Tab(tab);
    rig.form().close();
    EXPECT_FALSE(rig.form().isVisible());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Sent().isEmpty());
}

TEST(TimeSlotsDialog, AnInvalidDayKeepsTheTabAndTheDialog) {
    SlotsRig rig;
    ASSERT_TRUE(rig.Open("Timeslots1"));
    rig.Tab(2);
    rig.Type("TS2Time", "08:00"); // same as slot 1
    // Leaving the invalid day is refused and raises an error prompt.
    rig.Tab(3);
    EXPECT_EQ(rig.form().Days()->currentIndex(), 2);
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Illegal timeslot(s)"));
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("One or more timeslots contain invalid data!"));
    EXPECT_EQ(rig.prompts.Log()[0].kind, Prompts::Kind::Error);
    // The week keeps the day as read; the edit keeps what was typed.
    EXPECT_EQ(rig.form().Working()[2].Hour(1), 19);
    EXPECT_EQ(rig.Text("TS2Time"), QStringLiteral("08:00"));
    // Closing with the invalid day is refused too, adding a second prompt.
    rig.form().close();
    EXPECT_TRUE(rig.form().isVisible());
    EXPECT_EQ(rig.prompts.Log().size(), 2);
    // Put right, the day is taken over and the week written.
    rig.Type("TS2Time", "12:30");
    rig.prompts.Script(Prompts::Yes);
    rig.prompts.Script(Prompts::No); // not activated
    ASSERT_TRUE(rig.CloseAndWait(rig.form()));
    const QStringList sent = rig.SentPayloads();
    // Marker, 14 block writes (seven days of times and seven of attenuations) and the closing
    // marker; activation was declined, so no 0x81.
    ASSERT_EQ(sent.size(), 1 + 14 + 1);
    // Tuesday (index 2) is the fourth payload: eight bytes at area 1, address 0x0110: 08:00, 12:30
    // (0C 1E), 23:02, then 00 00.
    EXPECT_EQ(sent[3], QStringLiteral("87 08 01 01 10 08 00 0C 1E 17 02 00 00"));
    EXPECT_EQ(sent.last(), QStringLiteral("87 01 01 00 03 4A"));
}

TEST(TimeSlotsDialog, OneChangedDayWritesTheWholeWeek) {
    SlotsRig rig;
    ASSERT_TRUE(rig.Open("Timeslots1"));
    // Saturday's slot 3 holds 10; two up clicks make it 12, shown as −12 dB.
    rig.Tab(6);
    auto* up = rig.Find<QToolButton>(rig.Find<UpDownAdjuster>(&rig.form(), "TS3UpDown"), "up");
    up->click();
    up->click();
    EXPECT_EQ(rig.Text("TS3Att"), QStringLiteral("\u221212 dB"));
    rig.prompts.Script(Prompts::Yes);
    rig.prompts.Script(Prompts::Yes);
    ASSERT_TRUE(rig.CloseAndWait(rig.form()));
    const QStringList sent = rig.SentPayloads();
    // Marker, 14 block writes, closing marker and the activation command 0x81.
    ASSERT_EQ(sent.size(), 1 + 14 + 1 + 1);
    EXPECT_EQ(sent[0], QStringLiteral("87 01 01 00 03 40"));
    // Every day's times go to 0x100 + 8d and its attenuations to 0x138 + 4d; the low address byte
    // is two hex digits, so day 3 gives 18 and 44.
    for (int d = 0; d < 7; ++d) {
        EXPECT_TRUE(sent[1 + d].startsWith(
            QStringLiteral("87 08 01 01 %1").arg(8 * d, 2, 16, QLatin1Char('0')).toUpper()))
            << sent[1 + d].toStdString();
        EXPECT_TRUE(sent[8 + d].startsWith(
            QStringLiteral("87 04 01 01 %1").arg(0x38 + 4 * d, 2, 16, QLatin1Char('0')).toUpper()));
    }
    // Saturday's attenuations at 0x150, with slot 3 now 0x0C.
    EXPECT_EQ(sent[14], QStringLiteral("87 04 01 01 50 06 00 0C 00"));
    EXPECT_EQ(sent[15], QStringLiteral("87 01 01 00 03 4A"));
    EXPECT_EQ(sent[16], QStringLiteral("81"));
    EXPECT_EQ(rig.HistoryMarks(), HistoryMark::TimeSlots);
}

// --- To file and From file -------------------------------------------------------------

// Answers the file dialogs with one name, or cancels.
class FixedChooser : public FileChooser {
public:
    // An empty name stands for a cancelled dialog; asked counts calls of either kind.
    std::optional<QString> name;
    int asked = 0;
    std::optional<QString> SaveFileName(QWidget*, const QString&, const QString&) override {
        ++asked;
        return name;
    }
    std::optional<QString> OpenFileName(QWidget*, const QString&, const QString&) override {
        ++asked;
        return name;
    }
};

struct FileRig : SettingsRig {
    FixedChooser chooser;
    FileRig() {
        // Installs the chooser and points it at a file in the rig's dir, so no real file dialog
        // opens.
        main->SettingsFiles().SetFileChooser(&chooser);
        chooser.name = dir.filePath(QStringLiteral("LMTSettings.lmt"));
    }
    SettingsFileCommands& files() { return main->SettingsFiles(); }
    bool Run(const char* menuItem) {
        MenuAction(menuItem)->trigger();
        // The wait needs Running to be false as well as Finished to have fired, for at most 8 s.
        return WaitForSignal(&files(), &SettingsFileCommands::Finished, 8000,
                             [this] { return !files().Running(); });
    }
    void WriteFile(const QByteArray& bytes) {
        QFile f(*chooser.name);
        // A failed ASSERT in a void helper returns only from the helper; the test itself carries
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST(SettingsFiles, ToFileWritesTheLimitersSettings) {
    FileRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Run("Storedata1"));
    EXPECT_FALSE(rig.main->Busy().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    QFile f(*rig.chooser.name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must hold exactly the 317 sample bytes; spaced hex shows which byte differs.
    EXPECT_EQ(f.readAll().toHex(' '), lmt::test::SampleSettingsBytes().toHex(' '));
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
}

TEST(SettingsFiles, CancelledDialogsDoNothing) {
    FileRig rig;
    ASSERT_TRUE(rig.Ready());
    // Without a name each command sees a cancel; neither starts, and the limiter receives nothing
    // at all, not even reads.
    rig.chooser.name.reset();
    rig.MenuAction("Storedata1")->trigger();
    rig.MenuAction("Loaddata1")->trigger();
    EXPECT_EQ(rig.chooser.asked, 2);
    EXPECT_FALSE(rig.files().Running());
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_TRUE(rig.limiter.received.isEmpty());
}

TEST(SettingsFiles, ADamagedOrShortFileWritesNothing) {
    QByteArray damaged = lmt::test::SampleSettingsBytes();
    damaged[0] = 'X';
    // A header with a wrong first byte, then a file one byte short of 317; each runs in a fresh
    // rig.
    for (const QByteArray& bytes : {damaged, lmt::test::SampleSettingsBytes().left(316)}) {
        FileRig rig;
        ASSERT_TRUE(rig.Ready());
        rig.WriteFile(bytes);
        ASSERT_TRUE(rig.Run("Loaddata1"));
        ASSERT_EQ(rig.prompts.Log().size(), 1);
        EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Failure."));
        EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Invalid configuration file!"));
        EXPECT_EQ(rig.prompts.Log()[0].kind, Prompts::Kind::Warning);
        EXPECT_TRUE(rig.Sent().isEmpty());
        EXPECT_TRUE(rig.main->isEnabled());
        EXPECT_FALSE(rig.main->Busy().isVisible());
    }
}

TEST(SettingsFiles, AFileWithAValueOutOfRangeWritesNothing) {
    FileRig rig;
    ASSERT_TRUE(rig.Ready());
    SettingsFile file = lmt::test::SampleSettingsFile();
    // Month 13 and day 40 make the graduation date invalid, and the warning names that value after
    // the header text.
    file.graduation = {26, 13, 40};
    rig.WriteFile(file.ToBytes());
    ASSERT_TRUE(rig.Run("Loaddata1"));
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Failure."));
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("Invalid configuration file!\rgraduation date: 2026-13-40 is not a "
                             "date"));
    EXPECT_TRUE(rig.Sent().isEmpty());
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_FALSE(rig.main->Busy().isVisible());
}

TEST(SettingsFiles, FromFileLoadsChecksAndActivates) {
    FileRig rig;
    // Clearing area 1 leaves an erased limiter; the load asks only whether to activate.
    rig.limiter.area1.clear(); // an erased limiter
    ASSERT_TRUE(rig.Ready());
    rig.WriteFile(lmt::test::SampleSettingsBytes());
    rig.prompts.Script(Prompts::Yes);
    ASSERT_TRUE(rig.Run("Loaddata1"));
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Activate changes?"));
    const QStringList sent = rig.SentPayloads();
    // Marker, 49 block writes, closing marker and 0x81; the read-back's 0x88 reads are left out by
    // Sent.
    ASSERT_EQ(sent.size(), 1 + 49 + 1 + 1);
    EXPECT_EQ(sent.first(), QStringLiteral("87 01 01 00 03 40"));
    EXPECT_EQ(sent[sent.size() - 2], QStringLiteral("87 01 01 00 03 4A"));
    EXPECT_EQ(sent.last(), QStringLiteral("81"));
    EXPECT_EQ(rig.limiter.area1.value(6), 255);
    EXPECT_EQ(rig.limiter.area1.value(0x203), 2);
    EXPECT_EQ(rig.limiter.area1.value(0x207), 3);
    EXPECT_EQ(rig.HistoryMarks(), 0x07); // system settings, DST table, time slots
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_FALSE(rig.main->Busy().isVisible());
}

TEST(SettingsFiles, FromFileNamesTheBlockTheLimiterDidNotKeep) {
    FileRig rig;
    ASSERT_TRUE(rig.Ready());
    // The limiter keeps the attenuations of Wednesday as they were.
    auto keep = rig.server.onFrame;
    // Writes to area 1 at 0x0144, Wednesday's attenuations (0x138 + 4 × 3), are dropped; with 9
    // there and 6 in the file, the read-back differs.
    rig.server.onFrame = [keep](const LimiterMessage& m) {
        if (m.Command() == 0x87 && m.Data[3] == 1 && m.Data[4] == 1 && m.Data[5] == 0x44)
            return;
        keep(m);
    };
    rig.limiter.area1[0x144] = 9;
    rig.WriteFile(lmt::test::SampleSettingsBytes());
    ASSERT_TRUE(rig.Run("Loaddata1"));
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].kind, Prompts::Kind::Error);
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("The LMT did not store the file's settings: time-slot "
                             "attenuations, Wednesday (address 0x144) differs.\rThe "
                             "configuration stays marked invalid; load the file again."));
    // The marker stays 64 and no 0x81 goes out, so the configuration is neither marked valid nor
    // activated.
    EXPECT_EQ(rig.limiter.area1.value(3), 64);
    for (const QString& p : rig.SentPayloads())
        EXPECT_NE(p, QStringLiteral("81"));
    EXPECT_TRUE(rig.main->isEnabled());
}

} // namespace
