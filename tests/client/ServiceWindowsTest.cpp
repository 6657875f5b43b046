// The service dialog, the display dialog and the level entry against the
// scripted server: what they write, and that no wait lasts for ever.

#include "FakeDisplay.h"
#include "LimiterWrites.h"
#include "WindowRig.h"

#include <features/DisplayDialog.h>
#include <features/LevelEntryDialog.h>
#include <features/ServiceDialog.h>

#include <core/NoteReader.h>
#include <core/ServiceNotes.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::CommandsOf;
using lmt::test::FakeDisplay;
using lmt::test::FakeLimiter;
using lmt::test::StoredWrite;
using lmt::test::WindowRig;
using lmt::test::WritesOf;

namespace {

// Note slots start here and are 200 bytes apart, so slot n begins at kNoteSlotsStart + 200 * n;
// the expected write addresses below are built that way.
constexpr int32_t kNoteSlotsStart = 0x2400;

// A window rig with a fake limiter behind the scripted server. Notes and settings are put straight
// into the fake's memory before connecting, so the dialogs find them on their first reads.
struct ServiceRig : WindowRig {
    FakeLimiter limiter{server};
    ServiceRig() {
        // Address 4 holds the output level on the half-dB scale where 192 is 0.0 dB, so 200 is
        // +4.0 dB. The service-page tests wait for this value to be remembered.
        limiter.area1[4] = 200; // output level +4 dB
    }
    ServiceDialog& dialog() { return main->Service(); }
    template <typename T> T* Get(const char* name) { return Find<T>(&dialog(), name); }
    // Turns the memory blocks NoteWrites would send into direct stores in the fake's first area,
    // byte by byte, so a note exists without any traffic.
    void PutNote(int slot, const QString& subject, const QString& memo) {
        for (const MemoryBlock& w : notes::NoteWrites(slot, subject, memo))
            for (int i = 0; i < w.Count(); ++i)
                limiter.area1[w.address + i] = uint8_t(w.bytes[i]);
    }
    // Each step runs only if the one before succeeded; Settle lets the start-up traffic finish so
    // later `received` checks see only what the test caused.
    bool Ready() { return ConnectFromMenu() && LimiterAppears() && Settle(); }
    // Listed alone is not enough: the predicate also needs the reader idle and the dialog
    // re-enabled, because the dialog stays disabled while notes are read.
    bool WaitListed() {
        return WaitForSignal(&dialog().Reader(), &NoteReader::Listed, 5000,
                             [this] { return !dialog().Reader().Busy() && dialog().isEnabled(); });
    }
    // Types the service code on the main window and waits for the notes.
    bool Open() {
        // The service code is typed as key clicks on the main window, not on the dialog; the
        // dialog must then be visible and its notes listed.
        QTest::keyClicks(main.get(), settings.ServiceCode());
        return dialog().isVisible() && WaitListed();
    }
    void Page(int index) { Get<QTabWidget>("PageControl")->setCurrentIndex(index); }
    // Settles first so every frame the dialog queued has reached the fake before the writes are
    // collected.
    std::vector<StoredWrite> Writes() {
        Settle();
        return WritesOf(limiter.received);
    }
};

// Fifteen notes fill every slot, so AddNew must be off. Removing slot 3 must write one zero byte
// at the start of that slot (kNoteSlotsStart + 600) and free a slot again.
TEST(ServiceDialog, TheServiceCodeOpensItOnTheNotesAndAddNewStopsAtFifteen) {
    ServiceRig rig;
    for (int slot = 0; slot < 15; ++slot)
        rig.PutNote(slot, QStringLiteral("Note %1").arg(slot), QStringLiteral("memo"));
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Open());
    EXPECT_TRUE(rig.main->isEnabled()); // the main window stays usable
    auto* box = rig.Get<QComboBox>("NoteBox");
    ASSERT_EQ(box->count(), 15);
    EXPECT_EQ(box->itemText(14), QStringLiteral("Note 14"));
    EXPECT_FALSE(rig.Get<QPushButton>("AddNew")->isEnabled());
    EXPECT_TRUE(rig.Get<QPushButton>("Remove")->isEnabled());
    EXPECT_FALSE(rig.Get<QPushButton>("FormatBlock")->isVisible()); // service mode off

    box->setCurrentIndex(3);
    // Cleared so that only the removal's writes are compared.
    rig.limiter.received.clear();
    rig.Get<QPushButton>("Remove")->click();
    EXPECT_EQ(rig.Writes(),
              (std::vector<StoredWrite>{{1, kNoteSlotsStart + 3 * 200, QByteArray(1, 0)}}));
    EXPECT_TRUE(rig.Get<QPushButton>("AddNew")->isEnabled());
    EXPECT_EQ(box->count(), 14);
}

// Slot 0 is taken, so the new note must go to slot 1. The test then checks that its memo is read
// back from the limiter, not from the edit box.
TEST(ServiceDialog, ANoteAddedIsWrittenAndReadBack) {
    ServiceRig rig;
    rig.PutNote(0, QStringLiteral("Old"), QStringLiteral("kept"));
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Open());
    rig.Get<QPushButton>("AddNew")->click();
    EXPECT_TRUE(rig.Get<QPushButton>("DoneBut")->isVisible());
    rig.Get<QLineEdit>("Subject")->setText(QStringLiteral("Amplifier rack moved"));
    rig.Get<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("Left\nRight"));
    rig.limiter.received.clear();
    rig.Get<QPushButton>("DoneBut")->click();
    ASSERT_TRUE(rig.WaitListed());
    const auto writes = rig.Writes();
    ASSERT_GE(writes.size(), 4u);
    // Slot 1 begins 200 bytes after the start.
    EXPECT_EQ(writes[0].address, kNoteSlotsStart + 200); // the first free slot
    // The 20-character subject ends with "oved" (characters 16 to 19) plus a zero terminator at
    // slot offset 17, so the subject text starts one byte into the slot.
    EXPECT_EQ(writes[3], (StoredWrite{1, kNoteSlotsStart + 200 + 17, QByteArray("oved\0", 5)}));
    auto* box = rig.Get<QComboBox>("NoteBox");
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), QStringLiteral("Amplifier rack moved"));
    // Chosen again, its memo comes back from the limiter.
    box->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which only a user's choice does, so the signal is
    // emitted by hand to make the dialog read the memo.
    Q_EMIT box->activated(1);
    auto* memo = rig.Get<QPlainTextEdit>("Memo1");
    ASSERT_TRUE(WaitForSignal(&rig.dialog().Reader(), &NoteReader::MemoRead, 3000));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Left\nRight"));
}

// With the limiter silent and a 100 ms reader timeout, the read fails quickly. The dialog is
// disabled while reading, enabled again on failure, and exactly one message is shown.
TEST(ServiceDialog, NotesThatNeverArriveEndWithAMessage) {
    ServiceRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.limiter.silent = true;
    rig.dialog().Reader().SetTimeout(100);
    rig.dialog().Open();
    EXPECT_FALSE(rig.dialog().isEnabled());
    ASSERT_TRUE(WaitForSignal(&rig.dialog().Reader(), &NoteReader::Failed, 3000));
    EXPECT_TRUE(rig.dialog().isEnabled());
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_TRUE(rig.prompts.Log()[0].text.startsWith(QStringLiteral("The LMT did not answer")));
}

// Picking a test offset writes a new output level at address 4; going back to the notes page must
// write the remembered +4 dB again.
TEST(ServiceDialog, ATestOffsetIsUndoneWhenThePageIsLeft) {
    ServiceRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Open());
    rig.Page(ServiceDialog::ServicePage);
    // The offset is changed only after the output level has been read, since nothing can be
    // restored without it (see the test where the limiter is silent).
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                              [&] { return rig.dialog().RememberedOutput() == 200; }));
    rig.limiter.received.clear();
    Q_EMIT rig.Get<QComboBox>("TestOffset")->activated(7); // "-18 dB"
    rig.Page(ServiceDialog::NotesPage);
    ASSERT_TRUE(rig.WaitListed());
    const auto writes = rig.Writes();
    ASSERT_EQ(writes.size(), 2u);
    // 156 on the half-dB scale with 192 as 0.0 dB is (156 - 192) / 2 = -18.0 dB, so the offset is
    // written as an absolute level. The second write puts back 200, i.e. +4.0 dB.
    EXPECT_EQ(writes[0], (StoredWrite{1, 4, QByteArray(1, char(156))}));
    EXPECT_EQ(writes[1], (StoredWrite{1, 4, QByteArray(1, char(200))}));
    EXPECT_EQ(CommandsOf(rig.limiter.received), (std::vector<uint8_t>{0x81, 0x81}));
}

TEST(ServiceDialog, ResetCovermuteFollowsTheStatusReportsWhileOpen) {
    ServiceRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Open());
    rig.Page(ServiceDialog::ServicePage);
    auto* reset = rig.Get<QPushButton>("ResetCovermute");
    EXPECT_FALSE(reset->isVisible());
    // Status byte 1, bit 6: the cover was opened and the audio is muted.
    rig.server.SendFrame(LimiterMessage::Make({0x86, 0x40, 0, 192, 186, 184, 35, 0}));
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::CoverMuteChanged, 3000,
                              [&] { return rig.core->CoverMuted(); }));
    EXPECT_TRUE(reset->isVisible());
    // The second byte is back to 0, so cover-mute must clear and the button hide.
    rig.server.SendFrame(LimiterMessage::Make({0x86, 0, 0, 192, 186, 184, 35, 0}));
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::CoverMuteChanged, 3000,
                              [&] { return !rig.core->CoverMuted(); }));
    EXPECT_FALSE(reset->isVisible());
}

// Tab texts must be words, and the offset box must show the current output in its placeholder when
// no offset entry matches it.
TEST(ServiceDialog, TabsReadAsWordsAndTheOffsetBoxShowsTheOutputNow) {
    ServiceRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Open());
    auto* pages = rig.Get<QTabWidget>("PageControl");
    EXPECT_EQ(pages->tabText(ServiceDialog::MemoryPage), QStringLiteral("Memory"));
    EXPECT_EQ(pages->tabText(ServiceDialog::ServicePage), QStringLiteral("Service mode"));
    rig.Page(ServiceDialog::ServicePage);
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                              [&] { return rig.dialog().RememberedOutput() == 200; }));
    auto* offset = rig.Get<QComboBox>("TestOffset");
    // No entry matches +4 dB, so nothing is selected and the placeholder text is what the user
    // sees.
    EXPECT_EQ(offset->currentIndex(), -1); // +4 dB is none of the offsets
    EXPECT_EQ(offset->placeholderText(), QStringLiteral("Now: 4.0 dB"));
}

// The limiter goes silent before the service page is shown, so the output level is never
// remembered; closing must then write nothing rather than restore an unknown value.
TEST(ServiceDialog, WithoutTheOutputLevelReadNothingIsWrittenBack) {
    ServiceRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Open());
    rig.limiter.silent = true;
    rig.Page(ServiceDialog::ServicePage);
    rig.limiter.received.clear();
    rig.dialog().close();
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(WritesOf(rig.limiter.received).empty());
}

TEST(ServiceDialog, ASerialNumberThatIsNoNumberIsRefused) {
    ServiceRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Open());
    rig.Page(ServiceDialog::ServicePage);
    rig.limiter.received.clear();
    auto* serial = rig.Get<QLineEdit>("SerNR");
    // Each text is refused with its own message: "12a" is not a whole number, 16777216 is one past
    // the largest three-byte value, and an empty text is no number.
    for (const char* text : {"12a", "16777216", ""}) {
        serial->setText(QString::fromLatin1(text));
        rig.Get<QPushButton>("StoreSerial")->click();
    }
    ASSERT_EQ(rig.prompts.Log().size(), 3);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("The serial number must be a whole number from 0 to 16777215."));
    serial->setText(QStringLiteral("16777215"));
    rig.prompts.Script(Prompts::Yes);
    rig.Get<QPushButton>("StoreSerial")->click();
    EXPECT_EQ(rig.prompts.Log()[3].caption, QStringLiteral("Confirm chaning the serial number"));
    // 16777215 is 0xFFFFFF, so the serial number fills the three bytes from 0x23E7 to 0x23E9.
    EXPECT_EQ(rig.Writes(), (std::vector<StoredWrite>{{1, 0x23E7, QByteArray("\xFF\xFF\xFF", 3)}}));
    EXPECT_EQ(rig.core->Device().serialNumber, 16777215u);
}

TEST(ServiceDialog, MemoryPageShowsDaysAndTheEepromInUse) {
    // first and last are day indexes stored at 0x70A and 0x70B, dated says whether the table entry
    // at first is filled, and days is the expected count.
    const struct {
        int first, last;
        bool dated;
        const char* days;
    } cases[] = {{60, 3, true, "7"}, {5, 5, false, "0"}, {5, 5, true, "64"}};
    for (const auto& c : cases) {
        ServiceRig rig;
        rig.limiter.area1[0x704] = 0x00; // first sample 0
        rig.limiter.area1[0x705] = 0x00;
        rig.limiter.area1[0x706] = 0x00;
        // 0x00 0x9C 0x40 is 0x9C40 = 40000, stored high byte first.
        rig.limiter.area1[0x707] = 0x00; // last sample 40000
        rig.limiter.area1[0x708] = 0x9C;
        rig.limiter.area1[0x709] = 0x40;
        rig.limiter.area1[0x70A] = uint8_t(c.first);
        rig.limiter.area1[0x70B] = uint8_t(c.last);
        // The table starts at 0x400 with 8 bytes per entry, so entry 60 is at 0x400 + 480 = 0x5E0.
        const int32_t toc = 0x400 + 8 * c.first;
        for (int i = 0; i < 8; ++i)
            rig.limiter.area1[toc + i] = c.dated ? uint8_t(i == 0 ? 25 : 1) : 0;
        ASSERT_TRUE(rig.Ready());
        ASSERT_TRUE(rig.Open());
        rig.Page(ServiceDialog::MemoryPage);
        ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                                  [&] { return rig.dialog().MemoryShown(); }));
        EXPECT_EQ(rig.Get<QLabel>("DaysInMemory")->text(), QString::fromLatin1(c.days));
        EXPECT_EQ(rig.Get<QLabel>("EepromInUse")->text(), QStringLiteral("3"));
        EXPECT_EQ(rig.Get<QLabel>("LastSample")->text(), QStringLiteral("40000"));
    }
}

// The reset must write around the serial number and drop the client's cached upload history so it
// is read anew.
TEST(ServiceDialog, ResetLmtStatusKeepsTheSerialNumberAndForgetsTheCachedHistory) {
    ServiceRig rig;
    ASSERT_TRUE(rig.Ready());
    // The reset menu item appears only after the reset code is typed on the main window.
    QTest::keyClicks(rig.main.get(), rig.settings.ResetCode());
    QAction* reset = rig.MenuAction("ResetLMTstatus1");
    ASSERT_TRUE(reset->isVisible());
    // A cached history is planted so the last check can show the reset cleared it.
    rig.core->Device().uploadHistory = QByteArray(1000, '\0');
    rig.limiter.received.clear();
    rig.prompts.Script(Prompts::Yes);
    reset->trigger();
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("This will erase all data in the EEPROM memory!\rDo you want to "
                             "continu?"));
    const auto writes = rig.Writes();
    // Each write must end at or before 0x23E7 or start after 0x23E9, so none touches the three
    // serial-number bytes.
    for (const StoredWrite& w : writes)
        EXPECT_TRUE(w.address + w.bytes.size() <= 0x23E7 || w.address > 0x23E9)
            << std::hex << w.address;
    // The last write puts 255 into address 2, the status byte.
    EXPECT_EQ(writes.back(), (StoredWrite{1, 2, QByteArray(1, char(255))}));
    EXPECT_EQ(CommandsOf(rig.limiter.received), std::vector<uint8_t>{0x80});
    EXPECT_FALSE(rig.core->Device().uploadHistory.has_value());
}

// --- Display unit ---------------------------------------------------------------------------

struct DisplayRig : WindowRig {
    // A fake display unit on the same scripted server. The tests read what it received through
    // `received`.
    FakeDisplay display{server};
    QList<LimiterMessage>& received = display.received;
    DisplayDialog& dialog() { return main->DisplayUnit(); }
    template <typename T> T* Get(const char* name) { return Find<T>(&dialog(), name); }
    bool Ready() {
        if (!ConnectFromMenu())
            return false;
        display.Appear();
        // The display must announce itself, and its firmware information must arrive, before the
        // Display1 menu item can be used.
        return WaitForSignal(core.get(), &ClientCore::DisplayFirmwareInfoArrived, 3000) && Settle();
    }
    bool Open() {
        MenuAction("Display1")->trigger();
        // The dialog reads the display's settings when opened; the reading panel hides when that
        // read is done.
        return WaitForSignal(core.get(), &ClientCore::MessageArrived, 3000,
                             [this] { return !dialog().Reading().PanelVisible(); });
    }
    // Settles first, then keeps only the messages with the given command byte, in the order they
    // arrived.
    std::vector<LimiterMessage> Sent(uint8_t command) {
        Settle();
        std::vector<LimiterMessage> out;
        for (const LimiterMessage& m : received)
            if (m.Command() == command)
                out.push_back(m);
        return out;
    }
};

TEST(DisplayDialog, ShowsTheSettingsAndClosingUnchangedWritesNothing) {
    DisplayRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.MenuAction("Display1")->isEnabled());
    ASSERT_TRUE(rig.Open());
    // Unlike the service dialog, this one disables the main window while it is open.
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_TRUE(rig.Get<QRadioButton>("FuncVU")->isChecked());
    EXPECT_EQ(rig.Get<QLineEdit>("THLDVal")->text(), QStringLiteral("98"));
    EXPECT_EQ(rig.Get<QSlider>("OffsetVal")->value(), 160);
    EXPECT_EQ(rig.Get<QSlider>("OffsetVal")->toolTip(), QStringLiteral("+6 dB"));
    EXPECT_TRUE(rig.Get<QRadioButton>("Hi2")->isChecked()); // text intensity 9
    EXPECT_TRUE(rig.Get<QRadioButton>("Med1")->isChecked());
    EXPECT_EQ(rig.Get<QSlider>("IntTime")->toolTip(), QStringLiteral("2 sec"));
    // Button1 appears only after the service code has been typed on the main window.
    EXPECT_FALSE(rig.Get<QPushButton>("Button1")->isVisible()); // no service code typed
    rig.received.clear();
    rig.dialog().close();
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    // Closing unchanged must neither prompt nor send any 0x9A write.
    EXPECT_TRUE(rig.Sent(0x9A).empty());
}

// One change must make closing ask twice, then send a 0x96 message, both write messages and one
// 0x91 message.
TEST(DisplayDialog, AChangeWritesAllSettingsAndActivatesThem) {
    DisplayRig rig;
    ASSERT_TRUE(rig.Ready());
    QTest::keyClicks(rig.main.get(), rig.settings.ServiceCode());
    ASSERT_TRUE(rig.Open());
    EXPECT_TRUE(rig.Get<QPushButton>("Button1")->isVisible());
    rig.received.clear();
    rig.Get<QPushButton>("Button1")->click();
    rig.Get<QRadioButton>("FuncReduct")->setChecked(true);
    // The first Yes answers "Settings changed!", the second "Activate changes?"; the prompt log
    // must show them in that order.
    rig.prompts.Script(Prompts::Yes);
    rig.prompts.Script(Prompts::Yes);
    rig.dialog().close();
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Settings changed!"));
    EXPECT_EQ(rig.prompts.Log()[1].text, QStringLiteral("Activate changes?"));
    EXPECT_EQ(rig.Sent(0x96).at(0), LimiterMessage::Make({0x96, 1}));
    const auto writes = rig.Sent(0x9A);
    ASSERT_EQ(writes.size(), 2u);
    // After 0x9A come the byte count and three placement bytes, then the data: this message
    // carries eight bytes, the next one carries a single byte.
    EXPECT_EQ(writes[0], LimiterMessage::Make({0x9A, 8, 0, 0, 7, 254, 98, 255, 180, 1, 10, 7, 4}));
    EXPECT_EQ(writes[1], LimiterMessage::Make({0x9A, 1, 0, 0, 15, 10}));
    EXPECT_EQ(rig.Sent(0x91).size(), 1u);
}

// A lost connection must close the dialog without asking about the pending change and without
// writing it.
TEST(DisplayDialog, TheConnectionEndingClosesItWithoutWriting) {
    DisplayRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.Open());
    rig.Get<QRadioButton>("FuncReduct")->setChecked(true);
    rig.server.CloseConnection();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::Disconnected, 3000));
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
}

// With a silent display, the read started on opening never ends. Close is refused until the
// 8-second watchdog expires; answering No to waiting then closes the dialog and re-enables the
// main window.
TEST(DisplayDialog, ADisplayThatNeverAnswersIsAskedAboutAndTheDialogCloses) {
    DisplayRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.display.silent = true;
    rig.MenuAction("Display1")->trigger();
    EXPECT_TRUE(rig.dialog().Reading().PanelVisible());
    rig.dialog().close(); // refused while the read runs
    EXPECT_TRUE(rig.dialog().isVisible());
    EXPECT_EQ(rig.core->Watchdog().Interval(), 8000);
    rig.prompts.Script(Prompts::No);
    // Expire is called directly so the test does not wait the full 8000 ms.
    rig.core->Watchdog().Expire();
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Do you want to wait?"));
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
}

// Mode 0 accepts 70 to 120 and mode 1 accepts 50 to 140. Out-of-range numbers prompt, and a text
// that is no number is passed over without a prompt.
TEST(LevelEntryDialog, RangesByModeAndTextsThatAreNoNumber) {
    WindowRig rig;
    LevelEntryDialog entry(rig.main->Context());
    int taken = -1;
    auto* level = lmt::test::Find<QLineEdit>(&entry, "Level");
    entry.Ask(0, [&](int v) { taken = v; });
    for (const char* text : {"abc", "69", "121"}) {
        level->setText(QString::fromLatin1(text));
        // LevelKeyPress is called directly to act as Enter in the level field.
        entry.LevelKeyPress();
    }
    EXPECT_EQ(taken, -1);
    // Two prompts, for 69 and 121, and the callback is not called for either.
    ASSERT_EQ(rig.prompts.Log().size(), 2); // "abc" is ignored
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Invalid value"));
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("Theshold values must be in the range 70...120"));
    level->setText(QStringLiteral("100"));
    entry.LevelKeyPress();
    EXPECT_EQ(taken, 100);
    EXPECT_FALSE(entry.isVisible());
    // In mode 1, 140 is accepted even though it is outside mode 0's range.
    entry.Ask(1, [&](int v) { taken = v; });
    level->setText(QStringLiteral("140"));
    entry.LevelKeyPress();
    EXPECT_EQ(taken, 140);
}

// OK behaves like Enter: a refused value keeps the dialog open. The close callback runs only on
// Cancel, not when a value is taken.
TEST(LevelEntryDialog, OkTakesTheValueAsEnterAndCancelClosesWithoutOne) {
    WindowRig rig;
    LevelEntryDialog entry(rig.main->Context());
    auto* level = lmt::test::Find<QLineEdit>(&entry, "Level");
    auto* ok = lmt::test::Find<QPushButton>(&entry, "OkBut");
    auto* range = lmt::test::Find<QLabel>(&entry, "LevelRange");
    int taken = -1;
    int closed = 0;
    entry.Ask(
        1, [&](int v) { taken = v; }, [&] { ++closed; });
    EXPECT_EQ(range->text(), QStringLiteral("Accepted: 50 to 140 dBA"));
    EXPECT_EQ(lmt::test::Find<QLabel>(&entry, "LevelUnit")->text(), QStringLiteral("dBA"));
    level->setText(QStringLiteral("141"));
    ok->click();
    EXPECT_EQ(taken, -1);
    EXPECT_TRUE(entry.isVisible());
    EXPECT_EQ(rig.prompts.Log().size(), 1);
    level->setText(QStringLiteral("97"));
    ok->click();
    EXPECT_EQ(taken, 97);
    EXPECT_FALSE(entry.isVisible());
    // Taking a value closes the dialog without calling the close callback.
    EXPECT_EQ(closed, 0);

    taken = -1;
    entry.Ask(
        0, [&](int v) { taken = v; }, [&] { ++closed; });
    EXPECT_EQ(range->text(), QStringLiteral("Accepted: 70 to 120 dBA"));
    level->setText(QStringLiteral("100"));
    lmt::test::Find<QPushButton>(&entry, "CancelBut")->click();
    EXPECT_EQ(taken, -1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(entry.isVisible());
}

} // namespace
