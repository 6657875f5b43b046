// The upload history: which entry a change goes to, the writes that store it
// (never over the serial number), loading with a time-out, the installer
// identity in LMT9.ini, the history window and recording a change from a
// window.

#include "WindowRig.h"

#include <features/BusyWindow.h>
#include <features/HistoryRecording.h>
#include <features/InstallerIdentityDialog.h>
#include <features/UploadHistoryDialog.h>

#include <core/ClientSettings.h>
#include <core/UploadHistory.h>

#include <IniFile.h>
#include <MemoryMap.h>

#include <support/ManualClock.h>
#include <support/QtPrinters.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;

namespace {

// Start of the five 200-byte history entries in the limiter's area 1. Entry k begins at kHistory +
// 200 * k, so entry 4 starts at 0x2322.
constexpr int32_t kHistory = 0x2002;
// Three serial-number bytes at offsets 197 to 199 of entry 4, inside the four trailing bytes that
// no history write touches.
constexpr int32_t kSerial = 0x23E7;

// The installer number 4711 is 0x001267, the three bytes 00 12 67 found at offsets 5 to 7 of every
// entry written with this identity.
InstallerIdentity Soundcheck() {
    InstallerIdentity who;
    who.company = QStringLiteral("Soundcheck Installations");
    who.contact = QStringLiteral("J. de Vries");
    who.address = QStringLiteral("Industrieweg 12");
    who.zip = QStringLiteral("3542 AD");
    who.place = QStringLiteral("Utrecht");
    who.country = QStringLiteral("Netherlands");
    who.telephone = QStringLiteral("030-2412345");
    who.number = 4711;
    return who;
}

// The same identity under another company, so an entry built from it never counts as the change's
// own.
InstallerIdentity Other() {
    InstallerIdentity who = Soundcheck();
    who.company = QStringLiteral("LMT Service");
    return who;
}

// All dates fall in March 2025; the limiter rig's clock starts at At(10, 12).
QDateTime At(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute));
}

// An entry as the limiter would hold it; no date = erased memory.
HistoryEntry Entry(std::optional<QDateTime> when, const InstallerIdentity& who) {
    // Every byte starts at 0xFF, which DecodeHistoryEntry reads as erased memory. A date fills
    // bytes 0 to 4 as year minus 2000, month, day, hour and minute, and byte 8 gets one mark.
    QByteArray bytes(HistoryEntrySize, char(0xFF));
    if (when) {
        const uint8_t d[5] = {uint8_t(when->date().year() - 2000), uint8_t(when->date().month()),
                              uint8_t(when->date().day()), uint8_t(when->time().hour()),
                              uint8_t(when->time().minute())};
        bytes.replace(0, 5, QByteArrayView(reinterpret_cast<const char*>(d), 5));
        bytes[8] = char(HistoryMark::SystemSettings);
    }
    // The identity is written even into an erased entry, so only the date decides whether an entry
    // counts as erased.
    bytes.replace(mem::history::Identity, HistoryIdentitySize, HistoryIdentityBytes(who));
    return DecodeHistoryEntry(bytes);
}

// --- Which entry a change goes to -----------------------------------------------------

struct ChoiceCase {
    const char* name;
    std::array<std::optional<QDateTime>, 5> dates;
    // true gives entry k the first identity, false gives it Other().
    std::array<bool, 5> ours; // same company as the change
    QDateTime now;
    HistoryChoice expected;
};

class HistoryChoiceTable : public ::testing::TestWithParam<ChoiceCase> {};

// ChooseHistoryEntry returns the index to write and whether that entry is updated in place rather
// than replaced.
TEST_P(HistoryChoiceTable, PicksTheEntry) {
    const ChoiceCase& c = GetParam();
    HistoryEntryList entries;
    for (size_t k = 0; k < 5; ++k)
        entries[k] = Entry(c.dates[k], c.ours[k] ? Soundcheck() : Other());
    const HistoryChoice got = ChooseHistoryEntry(entries, Soundcheck(), c.now);
    EXPECT_EQ(got.entry, c.expected.entry);
    EXPECT_EQ(got.update, c.expected.update);
}

// erased stands for an entry with no date in the table below.
const std::nullopt_t erased = std::nullopt;
// An entry of the same company dated within two hours of now is updated; this holds before or
// after now, with exactly two hours included. Otherwise the oldest entry is replaced; an erased
// entry counts as the oldest, and a tie goes to the lower index. In
// ThreeHoursLaterReplacesTheOldest the day-10 entry is three hours old, so entry 2, dated day 2,
// is replaced.
INSTANTIATE_TEST_SUITE_P(
    UploadHistory, HistoryChoiceTable,
    ::testing::Values(ChoiceCase{"FiveErasedEntriesTakeEntry0",
                                 {erased, erased, erased, erased, erased},
                                 {true, true, true, true, true},
                                 At(10, 12),
                                 {0, false}},
                      ChoiceCase{"OursWithinTwoHoursIsUpdated",
                                 {At(1, 9), At(10, 10, 30), At(2, 9), At(3, 9), At(4, 9)},
                                 {true, true, true, true, true},
                                 At(10, 12, 29),
                                 {1, true}},
                      ChoiceCase{"ExactlyTwoHoursStillCounts",
                                 {At(1, 9), At(10, 10), At(2, 9), At(3, 9), At(4, 9)},
                                 {false, true, false, false, false},
                                 At(10, 12),
                                 {1, true}},
                      ChoiceCase{"ThreeHoursLaterReplacesTheOldest",
                                 {At(5, 9), At(10, 9), At(2, 9), At(3, 9), At(4, 9)},
                                 {true, true, true, true, true},
                                 At(10, 12),
                                 {2, false}},
                      ChoiceCase{"AnotherCompanyIsNeverUpdated",
                                 {At(5, 9), At(10, 11), At(2, 9), At(3, 9), At(4, 9)},
                                 {true, false, true, true, true},
                                 At(10, 12),
                                 {2, false}},
                      ChoiceCase{"AnEntryDatedAheadWithinTwoHoursIsOurs",
                                 {At(5, 9), At(10, 13), At(2, 9), At(3, 9), At(4, 9)},
                                 {true, true, true, true, true},
                                 At(10, 12),
                                 {1, true}},
                      ChoiceCase{"AnErasedEntryIsTheOldest",
                                 {At(5, 9), At(6, 9), At(2, 9), erased, At(4, 9)},
                                 {true, true, true, true, true},
                                 At(10, 12),
                                 {3, false}},
                      ChoiceCase{"EqualTimesTakeTheLowerEntry",
                                 {At(5, 9), At(2, 9), At(6, 9), At(2, 9), At(4, 9)},
                                 {true, true, true, true, true},
                                 At(10, 12),
                                 {1, false}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// --- The writes of an entry -------------------------------------------------------------

TEST(UploadHistory, TheLastEntryIsWrittenUpToItsIdentityAndNoFurther) {
    // Each entry's writes use blocks of at most 11 bytes: three for the nine head bytes and 23 for
    // the 180 identity bytes, the last of them 4 bytes long.
    for (int k = 0; k < HistoryEntries; ++k) {
        QByteArray entry(HistoryEntrySize, char(k));
        const auto writes = HistoryEntryWrites(k, entry);
        const int32_t f = kHistory + HistoryEntrySize * k;
        std::vector<int> sizes;
        int32_t next = f;
        for (const MemoryBlock& w : writes) {
            EXPECT_LE(w.bytes.size(), 11);
            if (w.address == f + 16)
                next = f + 16; // the marks and the unused bytes 9..15 are passed over
            EXPECT_EQ(w.address, next) << "entry " << k;
            next = w.address + int32_t(w.bytes.size());
            sizes.push_back(int(w.bytes.size()));
        }
        // Writing stops at offset 196, so bytes 196 to 199 are never touched.
        EXPECT_EQ(next, f + 196) << "entry " << k;
        EXPECT_EQ(sizes.size(), 3u + 23u);
        EXPECT_EQ(sizes.back(), 4);
    }
    // The last entry ends at 0x23E5: the serial number at 0x23E7 is out of reach.
    const auto last = HistoryEntryWrites(4, QByteArray(HistoryEntrySize, 0));
    // Entry 4 starts at 0x2322, and 0x2322 + 196 = 0x23E6. That is one past the last written byte,
    // 0x23E5, and one short of kSerial.
    EXPECT_EQ(last.back().address + last.back().bytes.size(), 0x23E6);
}

// The fields lie end to end in one 180-byte block: company 30, contact 30, address 50, ZIP 15,
// place 20, country 20 and telephone 15.
TEST(UploadHistory, IdentityFieldsAreBlankPaddedAtFullWidth) {
    InstallerIdentity who;
    who.company = QStringLiteral("Café");
    who.telephone = QStringLiteral("0123456789012345678"); // longer than its 15
    const QByteArray bytes = HistoryIdentityBytes(who);
    ASSERT_EQ(bytes.size(), HistoryIdentitySize);
    // The é is stored as the single Latin-1 byte 0xE9, so "Café" takes four bytes and 26 blanks
    // fill the rest of the field.
    EXPECT_EQ(bytes.left(30), QByteArray("Caf\xE9") + QByteArray(26, ' '));
    // The 135 bytes from contact to country are all blanks, since those fields are empty.
    EXPECT_EQ(bytes.mid(30, 150 - 15), QByteArray(135, ' '));
    // The 19-digit telephone keeps only its first 15 characters.
    EXPECT_EQ(bytes.right(15), QByteArray("012345678901234"));
}

// --- Against a limiter ------------------------------------------------------------------

struct HistoryRig : ClientRig {
    // The fake limiter answers on the rig's server, and the manual clock lets tests move time
    // forward without waiting.
    FakeLimiter limiter{server};
    ManualClock clock{At(10, 12)};
    UploadHistory history{*core, clock};

    // Known serial bytes let the tests check that no history write reaches them.
    HistoryRig() {
        limiter.area1[kSerial] = 0x01;
        limiter.area1[kSerial + 1] = 0x02;
        limiter.area1[kSerial + 2] = 0x03;
    }
    bool Ready() {
        if (!Login() || !LimiterAppears() || !Settle())
            return false;
        // Clearing here makes the later counts and command checks cover only what the history
        // itself sends.
        limiter.received.clear(); // the reads of a limiter's first answer
        return true;
    }

    // Records a change and waits until it is queued; the writes then reach
    // the limiter.
    std::optional<bool> Store(uint8_t marks, const InstallerIdentity& who) {
        // Returns nullopt when the limiter does not settle. Otherwise it returns the callback's
        // answer, which is still empty if the callback never ran.
        std::optional<bool> result;
        history.StoreInstallerInfo(marks, who, [&](bool ok) { result = ok; });
        // Waits up to 3 s for the load to end; Settle then lets the queued writes arrive.
        WaitForSignal(&history, &UploadHistory::LoadingChanged, 3000,
                      [&] { return !history.Loading(); });
        if (!Settle())
            return std::nullopt;
        return result;
    }
    QByteArray Stored(int32_t address, int count) const {
        QByteArray b;
        for (int i = 0; i < count; ++i)
            b.append(char(limiter.area1.value(address + i, 0xFF)));
        return b;
    }
    // Counts the messages with command 0x88 that the limiter has received.
    int Reads() const {
        int n = 0;
        for (const LimiterMessage& m : limiter.received)
            n += m.Command() == 0x88;
        return n;
    }
};

TEST(UploadHistory, FirstChangeOnAnErasedHistoryFillsEntry0) {
    HistoryRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.Store(HistoryMark::TimeSlots, Soundcheck()), true);
    const QByteArray entry = rig.Stored(kHistory, HistoryEntrySize);
    // "19 03 0a 0c 00" is 25, 3, 10, 12, 0, the clock's 10 March 2025 12:00. It is followed by the
    // number 4711 and the mark 04 for TimeSlots.
    EXPECT_EQ(entry.left(9), QByteArray::fromHex("19030a0c00"
                                                 "001267"
                                                 "04"));
    EXPECT_EQ(entry.mid(9, 7), QByteArray(7, char(0xFF))); // never written
    EXPECT_EQ(entry.mid(16, 180), HistoryIdentityBytes(Soundcheck()));
    EXPECT_EQ(entry.right(4), QByteArray(4, char(0xFF)));
    // The other entries stay erased.
    EXPECT_EQ(rig.Stored(kHistory + 200, 800 - 4), QByteArray(796, char(0xFF)));
    EXPECT_EQ(rig.Stored(kSerial, 3), QByteArray::fromHex("010203"));
}

TEST(UploadHistory, TwoChangesWithinTwoHoursMakeOneEntryWithBothMarks) {
    HistoryRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.Store(HistoryMark::TimeSlots, Soundcheck()), true);
    // The first change loads the whole history with 125 reads.
    EXPECT_EQ(rig.Reads(), 125);
    rig.clock.AdvanceSecs(90 * 60);
    ASSERT_EQ(rig.Store(HistoryMark::SystemSettings, Soundcheck()), true);
    EXPECT_EQ(rig.Reads(), 125); // the copy is kept: no second load

    const auto entries = rig.history.Entries();
    ASSERT_TRUE(entries);
    // Within two hours the same entry gains the second mark: SystemSettings (01) or TimeSlots (04)
    // gives 05.
    EXPECT_EQ((*entries)[0].marks, HistoryMark::TimeSlots | HistoryMark::SystemSettings);
    // The entry takes the time of the latest change, 12:00 plus 90 minutes.
    EXPECT_EQ((*entries)[0].When(), QDateTime(QDate(2025, 3, 10), QTime(13, 30), Qt::UTC));
    EXPECT_EQ(rig.Stored(kHistory, 9), QByteArray::fromHex("19030a0d1e"
                                                           "001267"
                                                           "05"));
    EXPECT_FALSE((*entries)[1].Listed());

    // Three hours later it is another change: the oldest (an erased) entry.
    rig.clock.AdvanceSecs(3 * 3600);
    ASSERT_EQ(rig.Store(HistoryMark::Clock, Soundcheck()), true);
    // At 16:30, entry 0's 13:30 is three hours old, so the oldest entry is chosen. The erased
    // entries 1 to 4 tie, and the lowest, entry 1, gets mark 08 for Clock. Entry 0 keeps its
    // bytes.
    EXPECT_EQ(rig.Stored(kHistory + 200, 9), QByteArray::fromHex("19030a101e"
                                                                 "001267"
                                                                 "08"));
    EXPECT_EQ(rig.Stored(kHistory, 9), QByteArray::fromHex("19030a0d1e"
                                                           "001267"
                                                           "05"));
}

// Five entries dated 7, 3, 9, 5 and 8 March fill the history, each with installer number 1 and
// mark 01.
TEST(UploadHistory, AFullHistoryLosesItsOldestEntry) {
    HistoryRig rig;
    const int days[5] = {7, 3, 9, 5, 8};
    for (int k = 0; k < 5; ++k) {
        const uint8_t head[9] = {25, 3, uint8_t(days[k]), 9, 0, 0, 0, 1, 1};
        for (int i = 0; i < 9; ++i)
            rig.limiter.area1[kHistory + 200 * k + i] = head[i];
    }
    ASSERT_TRUE(rig.Ready());
    // The oldest is entry 1, dated 3 March. It is replaced, not updated, so only DaylightSaving
    // (02) is marked, and Other()'s company follows at offset 16.
    ASSERT_EQ(rig.Store(HistoryMark::DaylightSaving, Other()), true);
    EXPECT_EQ(rig.Stored(kHistory + 200, 9), QByteArray::fromHex("19030a0c00"
                                                                 "001267"
                                                                 "02"));
    EXPECT_EQ(rig.Stored(kHistory + 200 + 16, 11), QByteArray("LMT Service"));
}

// A change with no marks loads and keeps the copy but sends no command 0x87.
TEST(UploadHistory, NoMarksOnlyLoads) {
    HistoryRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.limiter.received.clear();
    ASSERT_EQ(rig.Store(0, Soundcheck()), true);
    EXPECT_TRUE(rig.history.Cached());
    for (const LimiterMessage& m : rig.limiter.received)
        EXPECT_NE(m.Command(), 0x87);
}

TEST(UploadHistory, ASilentLimiterEndsTheLoadWithoutWriting) {
    HistoryRig rig;
    // A 200 ms load time-out keeps the wait short.
    rig.history.SetLoadTimeout(200);
    ASSERT_TRUE(rig.Ready());
    rig.limiter.silent = true;
    std::vector<bool> results;
    rig.history.StoreInstallerInfo(HistoryMark::Clock, Soundcheck(),
                                   [&](bool ok) { results.push_back(ok); });
    // A second change while the first waits shares the load and its end.
    rig.history.StoreInstallerInfo(HistoryMark::TimeSlots, Soundcheck(),
                                   [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(WaitForSignal(&rig.history, &UploadHistory::LoadingChanged, 3000,
                              [&] { return !rig.history.Loading(); }));
    // Both callbacks report false and no copy is kept, so the next change has to load again.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_FALSE(rig.history.Cached());
    ASSERT_TRUE(rig.Settle());
    for (const LimiterMessage& m : rig.limiter.received)
        EXPECT_NE(m.Command(), 0x87);
}

// Disconnecting drops the cached copy, and a change made afterwards fails at once.
TEST(UploadHistory, DisconnectingEndsTheLoadAndTheCopy) {
    HistoryRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.Store(0, Soundcheck()), true);
    EXPECT_TRUE(rig.history.Cached());
    rig.limiter.silent = true;
    rig.core->Disconnect();
    EXPECT_FALSE(rig.history.Cached());

    std::optional<bool> result;
    rig.history.StoreInstallerInfo(HistoryMark::Clock, Soundcheck(), [&](bool ok) { result = ok; });
    EXPECT_EQ(result, false); // no limiter: at once
}

// --- The identity in LMT9.ini -----------------------------------------------------------

TEST(InstallerIdentitySettings, StoredInTheInstallerSection) {
    QTemporaryDir dir;
    ClientSettings settings(dir.filePath(QStringLiteral("LMT9.ini")));
    // A fresh file gives an empty installer identity.
    EXPECT_TRUE(settings.Installer().IsEmpty());
    InstallerIdentity who = Soundcheck();
    who.place = QStringLiteral("Den Bosch");
    settings.StoreInstaller(who);
    EXPECT_EQ(settings.Installer(), who);
    IniFile ini(settings.Path());
    EXPECT_EQ(ini.ReadString("Installer", "Company"), QStringLiteral("Soundcheck Installations"));
    // The number is stored as decimal text.
    EXPECT_EQ(ini.ReadString("Installer", "Number"), QStringLiteral("4711"));

    // A hand-edited file: texts are cut to their field, a number out of range is none.
    ini.WriteString("Installer", "ZIP", QStringLiteral("12345678901234567890"));
    // 16777216 is 0x1000000, one past the largest three-byte number 0xFFFFFF, so it reads back as
    // 0. The 20-character ZIP is cut to its 15.
    ini.WriteString("Installer", "Number", QStringLiteral("16777216"));
    ini.Save();
    // The settings object reads the file again at each call, which is why the edit saved through
    // another IniFile shows here.
    EXPECT_EQ(settings.Installer().zip, QStringLiteral("123456789012345"));
    EXPECT_EQ(settings.Installer().number, 0u);
}

} // namespace

// --- The history window and recording a change from a window ------------------------

namespace {

using lmt::test::WindowRig;

struct HistoryWindowRig : WindowRig {
    FakeLimiter limiter{server};

    // One entry in the limiter's memory.
    void Put(int k, const QDateTime& when, uint8_t marks, const InstallerIdentity& who) {
        // Puts one entry straight into the fake limiter's memory. The number bytes are fixed at 00
        // 12 67, whatever the identity holds.
        const int32_t f = kHistory + HistoryEntrySize * k;
        const uint8_t head[9] = {uint8_t(when.date().year() - 2000),
                                 uint8_t(when.date().month()),
                                 uint8_t(when.date().day()),
                                 uint8_t(when.time().hour()),
                                 uint8_t(when.time().minute()),
                                 0,
                                 0x12,
                                 0x67,
                                 marks};
        for (int i = 0; i < 9; ++i)
            limiter.area1[f + i] = head[i];
        const QByteArray id = HistoryIdentityBytes(who);
        for (int i = 0; i < id.size(); ++i)
            limiter.area1[f + 16 + i] = uint8_t(id[i]);
    }
    // Connects through the main window's menu rather than the rig's login.
    bool Ready() { return ConnectFromMenu() && LimiterAppears() && Settle(); }
    UploadHistoryDialog& dialog() { return main->History(); }
    QComboBox* dates() { return Find<QComboBox>(&dialog(), "DateSelect"); }
    QString Label(const char* name) { return Find<QLabel>(&dialog(), name)->text(); }
    // A mark's label is enabled only when the shown entry holds that mark.
    bool Marked(const char* name) { return Find<QLabel>(&dialog(), name)->isEnabled(); }
    // Waits up to 3 s until the shared history holds a cached copy.
    bool WaitLoaded() {
        return WaitForSignal(&main->Context().history, &UploadHistory::LoadingChanged, 3000,
                             [this] { return main->Context().history.Cached(); });
    }
    InstallerIdentityDialog& identity() { return main->Installer(); }
};

// Entry 0 has all four marks, 0x0F; entry 2 has only TimeSlots.
TEST(UploadHistoryDialog, ListsTheEntriesAndShowsWhoChangedWhat) {
    HistoryWindowRig rig;
    rig.Put(0, QDateTime(QDate(2024, 11, 2), QTime(14, 5)), 0x0F, Soundcheck());
    rig.Put(2, QDateTime(QDate(2025, 3, 10), QTime(9, 7)), HistoryMark::TimeSlots, Other());
    // Entry 1 holds an hour of 24, entries 3 and 4 are erased: not listed.
    rig.Put(1, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), 1, Other());
    // Offset 3 is the hour. A value of 24 makes entry 1 invalid, so it is left out of the list
    // like the erased entries.
    rig.limiter.area1[kHistory + 200 + 3] = 24;
    ASSERT_TRUE(rig.Ready());
    rig.MenuAction("Uploadhistory1")->trigger();
    // While the history loads, the main window and the dialog are disabled and the busy window is
    // shown.
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_TRUE(rig.main->Busy().isVisible());
    EXPECT_FALSE(rig.dialog().isEnabled());
    ASSERT_TRUE(rig.WaitLoaded());
    EXPECT_FALSE(rig.main->Busy().isVisible());
    EXPECT_TRUE(rig.dialog().isEnabled());

    // Listed entries appear in entry order, each as a long date with the hour not padded.
    ASSERT_EQ(rig.dates()->count(), 2);
    EXPECT_EQ(rig.dates()->itemText(0), QStringLiteral("Saturday 2 November 2024 14:05"));
    EXPECT_EQ(rig.dates()->itemText(1), QStringLiteral("Monday 10 March 2025 9:07"));
    EXPECT_EQ(rig.dialog().windowTitle(), QStringLiteral("Installer information"));
    EXPECT_EQ(rig.Label("CompanyLabel"), QStringLiteral("Soundcheck Installations"));
    EXPECT_EQ(rig.Label("TelLabel"), QStringLiteral("030-2412345"));
    EXPECT_TRUE(rig.Marked("System") && rig.Marked("DST") && rig.Marked("TS") &&
                rig.Marked("Clock"));

    rig.dates()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is raised by hand to make the dialog
    // show entry 2.
    emit rig.dates()->activated(1);
    EXPECT_EQ(rig.Label("CompanyLabel"), QStringLiteral("LMT Service"));
    EXPECT_FALSE(rig.Marked("System"));
    EXPECT_TRUE(rig.Marked("TS"));
    EXPECT_FALSE(rig.Marked("Clock"));
    rig.dialog().close();
    // Closing the dialog enables the main window again.
    EXPECT_TRUE(rig.main->isEnabled());
}

TEST(UploadHistoryDialog, ASilentLimiterEndsTheBusyWindowWithAMessage) {
    HistoryWindowRig rig;
    rig.main->Context().history.SetLoadTimeout(200);
    ASSERT_TRUE(rig.Ready());
    rig.limiter.silent = true;
    rig.MenuAction("Uploadhistory1")->trigger();
    EXPECT_TRUE(rig.main->Busy().isVisible());
    ASSERT_TRUE(WaitForSignal(&rig.main->Context().history, &UploadHistory::LoadingChanged, 3000,
                              [&] { return !rig.main->Context().history.Loading(); }));
    EXPECT_FALSE(rig.main->Busy().isVisible());
    EXPECT_TRUE(rig.dialog().isEnabled());
    // A failed load shows exactly one prompt, captioned Error, and leaves the list empty.
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(rig.dates()->count(), 0);
}

// A change recorded from a window when nobody has said who they are yet.
TEST(RecordChange, AsksForTheIdentityFirstAndCancelRecordsBlankFields) {
    HistoryWindowRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.limiter.received.clear();
    std::optional<bool> recorded;
    QWidget caller;
    // The settings hold no identity yet, so RecordChange asks for one before reading anything. The
    // caller stays disabled while the dialog is open.
    RecordChange(rig.main->Context(), &caller, HistoryMark::TimeSlots,
                 [&](bool ok) { recorded = ok; });
    ASSERT_TRUE(rig.identity().isVisible());
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_TRUE(rig.limiter.received.isEmpty()); // nothing read before the answer
    // Cancel still records the change, with a blank identity, and stores nothing in the settings.
    rig.Find<QPushButton>(&rig.identity(), "CancelButton")->click();
    EXPECT_FALSE(rig.identity().isVisible());
    ASSERT_TRUE(rig.WaitLoaded());
    EXPECT_EQ(recorded, true);
    EXPECT_TRUE(caller.isEnabled());
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.limiter.area1[kHistory + 8], HistoryMark::TimeSlots);
    // Bytes 16 and 195 are the first and last bytes of the identity, and both are blanks.
    EXPECT_EQ(rig.limiter.area1[kHistory + 16], ' ');
    EXPECT_EQ(rig.limiter.area1[kHistory + 195], ' ');
    EXPECT_TRUE(rig.settings.Installer().IsEmpty());
}

TEST(RecordChange, TheIdentityGivenIsStoredAndRecorded) {
    HistoryWindowRig rig;
    ASSERT_TRUE(rig.Ready());
    std::optional<bool> recorded;
    // With no caller, the main window is disabled instead.
    RecordChange(rig.main->Context(), nullptr, HistoryMark::Clock, [&](bool ok) { recorded = ok; });
    ASSERT_TRUE(rig.identity().isVisible());
    EXPECT_FALSE(rig.main->isEnabled());
    // The WhoChanges label is shown when the dialog opens to record a change.
    EXPECT_TRUE(rig.Find<QLabel>(&rig.identity(), "WhoChanges")->isVisible());
    rig.Find<QLineEdit>(&rig.identity(), "InstallerCompany")->setText(QStringLiteral("Soundcheck"));
    rig.Find<QSpinBox>(&rig.identity(), "InstallerNumber")->setValue(4711);
    rig.Find<QPushButton>(&rig.identity(), "OkButton")->click();
    ASSERT_TRUE(rig.WaitLoaded());
    EXPECT_EQ(recorded, true);
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_EQ(rig.settings.Installer().company, QStringLiteral("Soundcheck"));
    ASSERT_TRUE(rig.Settle());
    // 0x67 is the low byte of 4711, the number entered in the dialog.
    EXPECT_EQ(rig.limiter.area1[kHistory + 7], 0x67);
    EXPECT_EQ(rig.limiter.area1[kHistory + 16], 'S');

    // Known now: the next change asks nothing.
    RecordChange(rig.main->Context(), nullptr, HistoryMark::SystemSettings,
                 [&](bool ok) { recorded = ok; });
    EXPECT_FALSE(rig.identity().isVisible());
    ASSERT_TRUE(rig.Settle());
    // The second change comes moments later from the same company, so entry 0 gains the mark
    // instead of a new entry being written.
    EXPECT_EQ(rig.limiter.area1[kHistory + 8], HistoryMark::Clock | HistoryMark::SystemSettings);
}

TEST(InstallerIdentityDialog, FromTheOptionsMenuWithTheFieldLengths) {
    HistoryWindowRig rig;
    rig.settings.StoreInstaller(Soundcheck());
    rig.MenuAction("InstallerIdentity1")->trigger();
    InstallerIdentityDialog& d = rig.identity();
    ASSERT_TRUE(d.isVisible());
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_FALSE(rig.Find<QLabel>(&d, "WhoChanges")->isVisible());
    // The dialog opens filled from the stored identity.
    EXPECT_EQ(d.Entered(), Soundcheck());
    const std::pair<const char*, int> lengths[] = {
        {"InstallerCompany", 30}, {"InstallerContact", 30}, {"InstallerAddress", 50},
        {"InstallerZip", 15},     {"InstallerPlace", 20},   {"InstallerCountry", 20},
        {"InstallerTel", 15}};
    // The maximum lengths match the widths of the identity fields in an entry, and the number's
    // maximum is the largest three-byte value.
    for (auto [name, length] : lengths)
        EXPECT_EQ(rig.Find<QLineEdit>(&d, name)->maxLength(), length) << name;
    EXPECT_EQ(rig.Find<QSpinBox>(&d, "InstallerNumber")->maximum(), 0xFFFFFF);

    rig.Find<QLineEdit>(&d, "InstallerPlace")->setText(QStringLiteral("Amersfoort"));
    d.close(); // closing is Cancel
    EXPECT_TRUE(rig.main->isEnabled());
    // Cancel leaves the stored place as it was.
    EXPECT_EQ(rig.settings.Installer().place, QStringLiteral("Utrecht"));
    rig.MenuAction("InstallerIdentity1")->trigger();
    // The menu action shows the same dialog object again.
    rig.Find<QLineEdit>(&d, "InstallerPlace")->setText(QStringLiteral("Amersfoort"));
    rig.Find<QPushButton>(&d, "OkButton")->click();
    EXPECT_EQ(rig.settings.Installer().place, QStringLiteral("Amersfoort"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
}

} // namespace
