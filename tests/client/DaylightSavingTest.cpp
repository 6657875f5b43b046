// The daylight-saving table: its records, the rejected ones written back as
// they were, the dates of a time zone's summer, and the window that shows and
// changes them.

#include "LimiterWrites.h"
#include "WindowRig.h"

#include <features/DaylightSavingDialog.h>

#include <core/DaylightSavingTable.h>

#include <support/QtPrinters.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::StoredWrite;
using lmt::test::WindowRig;
using lmt::test::WritesOf;

namespace {

// Tests the daylight-saving table and the dialog that shows it. DaylightSavingTable takes eight
// raw bytes per record and refuses those whose months or days are out of range, and it writes
// refused records back byte for byte. It compares itself with an as-read copy, and it fills
// records from a QTimeZone's summer dates from a given year on. DstRig fills a FakeLimiter with
// one record per year from 2004, one of them unreadable, then opens the dialog from the menu in
// view or adjust mode and waits for the read. The window tests check the year list, the calendar
// bounds, the prompts, and the exact write sequence sent when the dialog closes after a change.
TEST(DaylightSavingRecord, TheExampleRecord) {
    DaylightSavingTable table;
    // The bytes are year, start month, start day, start hour, year again, end month, end day and
    // end hour. Year byte 4 gives 2004.
    EXPECT_TRUE(table.Take(3, {4, 3, 28, 2, 4, 10, 31, 3}));
    const auto& r = table.Record(3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->year, 2004);
    EXPECT_EQ(r->Start(), QDate(2004, 3, 28));
    EXPECT_EQ(r->End(), QDate(2004, 10, 31));
    EXPECT_EQ(r->startHour, 2);
    EXPECT_EQ(r->endHour, 3);
    EXPECT_EQ(table.Years(), std::vector<int>{2004});
    // IndexOfYear returns the slot the record was taken into, and -1 for a year not held.
    EXPECT_EQ(table.IndexOfYear(2004), 3);
    EXPECT_EQ(table.IndexOfYear(2005), -1);
}

struct RecordCase {
    DstBytes bytes;
    bool taken;
};

TEST(DaylightSavingRecord, MonthsAndDaysDecide) {
    // Only months 1..12 and days 1..31 decide. Hours are not checked, and neither is whether the
    // day exists in that month.
    const RecordCase rows[] = {
        {{25, 3, 30, 2, 25, 10, 26, 3}, true},
        {{25, 1, 1, 0, 99, 12, 31, 23}, true}, // the second year byte is not looked at
        {{25, 2, 31, 2, 25, 10, 26, 3}, true}, // no such day, but within 1..31
        {{25, 0, 30, 2, 25, 10, 26, 3}, false},
        {{25, 13, 30, 2, 25, 10, 26, 3}, false},
        {{25, 3, 0, 2, 25, 10, 26, 3}, false},
        {{25, 3, 32, 2, 25, 10, 26, 3}, false},
        {{25, 3, 30, 2, 25, 0, 26, 3}, false},
        {{25, 3, 30, 2, 25, 13, 26, 3}, false},
        {{25, 3, 30, 2, 25, 10, 0, 3}, false},
        {{25, 3, 30, 2, 25, 10, 32, 3}, false},
        {{255, 255, 255, 255, 255, 255, 255, 255}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const RecordCase& row : rows) {
        DaylightSavingTable table;
        // On failure, prints the start and end month/day of the row.
        EXPECT_EQ(table.Take(0, row.bytes), row.taken)
            << int(row.bytes[1]) << "/" << int(row.bytes[2]) << " " << int(row.bytes[5]) << "/"
            << int(row.bytes[6]);
        // A refused record adds no year.
        EXPECT_EQ(table.Years().empty(), !row.taken);
    }
}

TEST(DaylightSavingTable, ARejectedRecordIsWrittenBackAsItWasRead) {
    DaylightSavingTable table;
    // Refused because its start month is 0.
    const DstBytes rejected{7, 0, 5, 2, 7, 10, 28, 3};
    const DstBytes valid{25, 3, 30, 2, 26, 10, 26, 3};
    EXPECT_FALSE(table.Take(0, rejected));
    EXPECT_TRUE(table.Take(1, valid));
    // Not complete here, with only two of the slots taken and one of them refused.
    EXPECT_FALSE(table.Complete());
    EXPECT_EQ(table.BytesToWrite(0), rejected);
    // A valid record is written as it stands, with the year twice.
    EXPECT_EQ(table.BytesToWrite(1), (DstBytes{25, 3, 30, 2, 25, 10, 26, 3}));

    // The calendars cannot reach a rejected record.
    table.SetDates(0, QDate(2007, 3, 25), QDate(2007, 10, 28));
    EXPECT_EQ(table.BytesToWrite(0), rejected);
    // Both years are written from the record's year, and the hours stay 2 and 3.
    table.SetDates(1, QDate(2025, 3, 29), QDate(2025, 10, 25));
    EXPECT_EQ(table.BytesToWrite(1), (DstBytes{25, 3, 29, 2, 25, 10, 25, 3}));
}

TEST(DaylightSavingTable, ChangesAreSeenAgainstTheAsReadCopy) {
    DaylightSavingTable table;
    // All slots get valid records, with hours 1 and 1.
    for (int i = 0; i < DstRecordCount; ++i)
        table.Take(i, {uint8_t(4 + i), 3, 28, 1, uint8_t(4 + i), 10, 31, 1});
    EXPECT_TRUE(table.Complete());
    // The copy keeps the records as read, for SameRecords to compare against.
    const DaylightSavingTable asRead = table;
    EXPECT_TRUE(table.SameRecords(asRead));
    // Taking over the same dates still changes the hours to 2 and 3.
    table.SetDates(0, QDate(2004, 3, 28), QDate(2004, 10, 31));
    EXPECT_FALSE(table.SameRecords(asRead));
}

// --- The computer's time zone -----------------------------------------------------------

struct ZoneCase {
    // An IANA zone id.
    const char* zone;
    int year;
    // The summer's start and end dates, or nullopt when the zone has no summer that begins and
    // ends within the year.
    std::optional<std::pair<QDate, QDate>> dates;
};

TEST(SummerTimeDates, FromTheZonesTransitions) {
    using D = std::pair<QDate, QDate>;
    const ZoneCase rows[] = {
        {"Europe/Amsterdam", 2025, D{QDate(2025, 3, 30), QDate(2025, 10, 26)}},
        {"Europe/Amsterdam", 2035, D{QDate(2035, 3, 25), QDate(2035, 10, 28)}},
        {"Europe/London", 2026, D{QDate(2026, 3, 29), QDate(2026, 10, 25)}},
        // Ireland's rules name winter the exception; summer is still summer.
        {"Europe/Dublin", 2025, D{QDate(2025, 3, 30), QDate(2025, 10, 26)}},
        {"America/New_York", 2025, D{QDate(2025, 3, 9), QDate(2025, 11, 2)}},
        {"Australia/Sydney", 2025, std::nullopt}, // summer over New Year
        {"Asia/Tokyo", 2025, std::nullopt},
        {"UTC", 2025, std::nullopt},
    };
    for (const ZoneCase& row : rows) {
        const QTimeZone zone(row.zone);
        // Asserted first, so a missing zone shows as that rather than as wrong dates.
        ASSERT_TRUE(zone.isValid()) << row.zone;
        EXPECT_EQ(SummerTimeDates(zone, row.year), row.dates) << row.zone << " " << row.year;
    }
}

TEST(DaylightSavingTable, FillFromTheTimeZoneFromAYearOn) {
    DaylightSavingTable table;
    for (int i = 0; i < DstRecordCount; ++i)
        table.Take(i, {uint8_t(4 + i), 4, 1, 2, uint8_t(4 + i), 9, 1, 3});
    table.Take(30, {0, 0, 0, 0, 0, 0, 0, 0}); // rejected: left alone
    // Years 2025 to 2035 are 11 records. Slot 30 (2034) was just refused, which leaves 10 that are
    // filled.
    EXPECT_EQ(table.FillFromTimeZone(QTimeZone("Europe/Amsterdam"), 2025), 2035 - 2025);
    EXPECT_EQ(table.Record(20)->Start(), QDate(2024, 4, 1)); // before the year: untouched
    EXPECT_EQ(table.Record(21)->Start(), QDate(2025, 3, 30));
    EXPECT_EQ(table.Record(21)->End(), QDate(2025, 10, 26));
    // Record 31, the year 2035, gets the Amsterdam dates from the zone test, with hours 2 and 3.
    EXPECT_EQ(table.BytesToWrite(31), (DstBytes{35, 3, 25, 2, 35, 10, 28, 3}));
    EXPECT_EQ(table.BytesToWrite(30), (DstBytes{0, 0, 0, 0, 0, 0, 0, 0}));
    // A zone without summer changes nothing.
    EXPECT_EQ(table.FillFromTimeZone(QTimeZone("Asia/Tokyo"), 2025), 0);
}

// --- The window -------------------------------------------------------------------------

QDate LastSunday(int year, int month) {
    // Starts at the month's last day and steps back to a Sunday, which Qt counts as day 7. In
    // March 2025, the 31st is a Monday, so the result is the 30th.
    QDate d(year, month, QDate(year, month, 1).daysInMonth());
    while (d.dayOfWeek() != 7)
        d = d.addDays(-1);
    return d;
}

// A limiter with the European dates from 2004 on; the record of 2010 holds
// bytes no calendar can show.
struct DstRig : WindowRig {
    FakeLimiter limiter{server};
    static constexpr int kRejected = 6;
    const DstBytes rejectedBytes{10, 13, 28, 2, 10, 10, 31, 3};

    DstRig() {
        for (int i = 0; i < DstRecordCount; ++i) {
            const int year = 2004 + i;
            // EncodeDstRecord takes year, start month, start day, start hour, end month, end day
            // and end hour, so every year runs from its last March Sunday to its last October
            // Sunday.
            DstBytes b = EncodeDstRecord({year, 3, uint8_t(LastSunday(year, 3).day()), 2, 10,
                                          uint8_t(LastSunday(year, 10).day()), 3});
            if (i == kRejected)
                b = rejectedBytes;
            // Record i sits at 0x200 + 8 × i in area 1.
            for (int j = 0; j < 8; ++j)
                limiter.area1[0x200 + 8 * i + j] = b[size_t(j)];
        }
        client::InstallerIdentity who;
        who.company = QStringLiteral("Soundcheck");
        settings.StoreInstaller(who);
        // New York dates differ from the European ones already stored, so filling from the zone
        // shows a change.
        dialog().SetTimeZone(QTimeZone("America/New_York"));
    }
    DaylightSavingDialog& dialog() { return main->DaylightSaving(); }
    QCalendarWidget* calendar(const char* name) { return Find<QCalendarWidget>(&dialog(), name); }
    QComboBox* years() { return Find<QComboBox>(&dialog(), "YearBox"); }
    // The received frames are cleared after connecting, so the tests see only the dialog's own
    // traffic. It returns once the dialog reports its read complete.
    bool Open(const char* menuItem) {
        if (!ConnectFromMenu() || !LimiterAppears() || !Settle())
            return false;
        limiter.received.clear();
        MenuAction(menuItem)->trigger();
        return WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                             [this] { return dialog().ReadComplete(); });
    }
    // Closes the dialog and waits until the change is recorded.
    bool Close() {
        dialog().close();
        // Waits until the dialog is hidden, which happens once the history's loading state
        // changes, and then lets the rest of the traffic settle.
        return WaitForSignal(&main->Context().history, &UploadHistory::LoadingChanged, 3000,
                             [this] { return !dialog().isVisible(); }) &&
               Settle();
    }
};

TEST(DaylightSavingDialog, ViewModeShowsTheCurrentYearBoundedAndWritesNothing) {
    DstRig rig;
    // "DST2" opens the dialog in view mode.
    ASSERT_TRUE(rig.Open("DST2"));
    // The main window stays disabled while the dialog is open.
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_EQ(rig.dialog().windowTitle(), QStringLiteral("Daylight daving times"));
    // 31 years listed, 2010 left out, in order; the clock's year chosen.
    ASSERT_EQ(rig.years()->count(), 31);
    EXPECT_EQ(rig.years()->itemText(0), QStringLiteral("2004"));
    EXPECT_EQ(rig.years()->findText(QStringLiteral("2010")), -1);
    EXPECT_EQ(rig.years()->currentText(), QStringLiteral("2025"));
    EXPECT_TRUE(rig.years()->isEnabled());
    QCalendarWidget* start = rig.calendar("DSTStart");
    QCalendarWidget* end = rig.calendar("DSTEnd");
    EXPECT_EQ(start->selectedDate(), QDate(2025, 3, 30));
    EXPECT_EQ(end->selectedDate(), QDate(2025, 10, 26));
    EXPECT_EQ(start->minimumDate(), QDate(2025, 1, 1));
    // The start calendar may not pass the chosen end date, and the end calendar may not come
    // before the chosen start date.
    EXPECT_EQ(start->maximumDate(), QDate(2025, 10, 26));
    EXPECT_EQ(end->minimumDate(), QDate(2025, 3, 30));
    EXPECT_EQ(end->maximumDate(), QDate(2025, 12, 31));
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(end->isEnabled());
    // Filling from the time zone is offered only in adjust mode.
    EXPECT_FALSE(rig.Find<QPushButton>(&rig.dialog(), "FillFromTimeZone")->isVisible());

    rig.years()->setCurrentIndex(rig.years()->findText(QStringLiteral("2004")));
    EXPECT_EQ(start->selectedDate(), QDate(2004, 3, 28));
    EXPECT_EQ(end->selectedDate(), QDate(2004, 10, 31));
    rig.dialog().close();
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(WritesOf(rig.limiter.received).empty());
}

TEST(DaylightSavingDialog, TheCalendarsNeverPassEachOther) {
    DstRig rig;
    // "DST1" opens the dialog in adjust mode.
    ASSERT_TRUE(rig.Open("DST1"));
    QCalendarWidget* start = rig.calendar("DSTStart");
    QCalendarWidget* end = rig.calendar("DSTEnd");
    EXPECT_TRUE(start->isEnabled());
    // A day past the other calendar cannot be chosen: it stops at that date.
    start->setSelectedDate(QDate(2025, 11, 15));
    // A date past the end is clamped to the end date itself.
    EXPECT_EQ(start->selectedDate(), QDate(2025, 10, 26));
    start->setSelectedDate(QDate(2025, 4, 6));
    EXPECT_EQ(end->minimumDate(), QDate(2025, 4, 6));
    end->setSelectedDate(QDate(2025, 4, 1));
    EXPECT_EQ(end->selectedDate(), QDate(2025, 4, 6));
    end->setSelectedDate(QDate(2025, 9, 28));
    EXPECT_EQ(start->maximumDate(), QDate(2025, 9, 28));
    EXPECT_EQ(end->minimumDate(), QDate(2025, 4, 6));
    // Record 21 is the year 2025, 2004 + 21. The calendars write into it directly.
    const auto& r = *rig.dialog().Table().Record(21);
    EXPECT_EQ(r.Start(), QDate(2025, 4, 6));
    EXPECT_EQ(r.End(), QDate(2025, 9, 28));
}

TEST(DaylightSavingDialog, AChangeWritesAllRecordsTheHistoryAndTheMarkers) {
    DstRig rig;
    ASSERT_TRUE(rig.Open("DST1"));
    rig.calendar("DSTEnd")->setSelectedDate(QDate(2025, 10, 19));
    // The answers are taken in order: upload first, then activate.
    rig.prompts.Script(Prompts::Yes); // upload
    rig.prompts.Script(Prompts::Yes); // activate
    ASSERT_TRUE(rig.Close());
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Upload new settings?"));
    EXPECT_EQ(rig.prompts.Log()[1].caption, QStringLiteral("Settings changed"));
    EXPECT_EQ(rig.prompts.Log()[1].text, QStringLiteral("Activate changes?"));
    EXPECT_TRUE(rig.main->isEnabled());

    const auto writes = WritesOf(rig.limiter.received);
    // A marker write, the 32 records, 26 further writes and a final marker write.
    ASSERT_EQ(writes.size(), 1u + 32u + 26u + 1u);
    EXPECT_EQ(writes.front(), (StoredWrite{1, 3, QByteArray(1, 64)}));
    for (int i = 0; i < DstRecordCount; ++i)
        EXPECT_EQ(writes[size_t(1 + i)].address, 0x200 + 8 * i);
    // Write 22 is record 21, the year 2025, which carries the new end date.
    EXPECT_EQ(writes[22].bytes, QByteArray::fromHex("19031e02190a1303"));
    // The record no calendar could show goes back as it was.
    EXPECT_EQ(writes[1 + DstRig::kRejected].bytes,
              QByteArray(reinterpret_cast<const char*>(rig.rejectedBytes.data()), 8));
    // Index 35 is 1 + 32 + 2, the third write after the records.
    EXPECT_EQ(writes[35], (StoredWrite{1, 0x2002 + 8, QByteArray(1, HistoryMark::DaylightSaving)}));
    EXPECT_EQ(writes.back(), (StoredWrite{1, 3, QByteArray(1, 74)}));
    EXPECT_EQ(lmt::test::CommandsOf(rig.limiter.received), std::vector<uint8_t>{0x81});
}

TEST(DaylightSavingDialog, AdjustModeWithoutAChangeWritesNothing) {
    DstRig rig;
    ASSERT_TRUE(rig.Open("DST1"));
    // Choosing another year only shows it.
    rig.years()->setCurrentIndex(0);
    rig.dialog().close();
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(WritesOf(rig.limiter.received).empty());
}

TEST(DaylightSavingDialog, FillFromTimeZoneSetsThisYearOnAndAsksToUpload) {
    DstRig rig;
    ASSERT_TRUE(rig.Open("DST1"));
    QPushButton* fill = rig.Find<QPushButton>(&rig.dialog(), "FillFromTimeZone");
    ASSERT_TRUE(fill->isVisible() && fill->isEnabled());
    fill->click();
    // The New York dates for 2025 match the zone test above.
    EXPECT_EQ(rig.calendar("DSTStart")->selectedDate(), QDate(2025, 3, 9));
    EXPECT_EQ(rig.calendar("DSTEnd")->selectedDate(), QDate(2025, 11, 2));
    rig.prompts.Script(Prompts::Yes);
    rig.prompts.Script(Prompts::No); // not activated now
    ASSERT_TRUE(rig.Close());
    const auto writes = WritesOf(rig.limiter.received);
    // Declining activation still gives the same 60 writes. Only the 0x81 frame is left out.
    ASSERT_EQ(writes.size(), 60u);
    // Record 20 (2024) is before this year and keeps its stored bytes, while records 21 and 31
    // (2025 and 2035) carry the New York dates.
    EXPECT_EQ(writes[1 + 20].bytes, QByteArray::fromHex("18031f02180a1b03"));
    EXPECT_EQ(writes[1 + 21].bytes, QByteArray::fromHex("19030902190b0203"));
    EXPECT_EQ(writes[1 + 31].bytes, QByteArray::fromHex("23030b02230b0403"));
    EXPECT_TRUE(lmt::test::CommandsOf(rig.limiter.received).empty());
}

TEST(DaylightSavingDialog, ClosingWhileReadingAsksAndASilentLimiterIsGivenUp) {
    DstRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu() && rig.LimiterAppears() && rig.Settle());
    // From here on, the limiter answers nothing, so the read never completes.
    rig.limiter.silent = true;
    rig.MenuAction("DST1")->trigger();
    // Opening the adjust dialog sets the watchdog to the dialog's own interval.
    EXPECT_EQ(rig.core->Watchdog().Interval(), DaylightSavingDialog::AdjustWatchMs);
    EXPECT_TRUE(rig.Find<QLabel>(&rig.dialog(), "ReadingData")->isVisible());
    EXPECT_FALSE(rig.years()->isEnabled());
    rig.prompts.Script(Prompts::No);
    // Closing while reading asks first, and answering No keeps the dialog open.
    rig.dialog().close();
    EXPECT_TRUE(rig.dialog().isVisible());
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Downloading in progress"));
    rig.prompts.Script(Prompts::No);
    // Expiring the watchdog by hand gives up the read. With the scripted No, the dialog closes
    // without writing.
    rig.core->Watchdog().Expire();
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(WritesOf(rig.limiter.received).empty());
}

} // namespace
