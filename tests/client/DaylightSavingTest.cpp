// The daylight-saving table: its records, the rejected ones written back as
// they were, the dates of a time zone's summer.

#include <core/DaylightSavingTable.h>

#include <support/QtPrinters.h>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

TEST(DaylightSavingRecord, TheExampleRecord) {
    DaylightSavingTable table;
    EXPECT_TRUE(table.Take(3, {4, 3, 28, 2, 4, 10, 31, 3}));
    const auto& r = table.Record(3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->year, 2004);
    EXPECT_EQ(r->Start(), QDate(2004, 3, 28));
    EXPECT_EQ(r->End(), QDate(2004, 10, 31));
    EXPECT_EQ(r->startHour, 2);
    EXPECT_EQ(r->endHour, 3);
    EXPECT_EQ(table.Years(), std::vector<int>{2004});
    EXPECT_EQ(table.IndexOfYear(2004), 3);
    EXPECT_EQ(table.IndexOfYear(2005), -1);
}

struct RecordCase {
    DstBytes bytes;
    bool taken;
};

TEST(DaylightSavingRecord, MonthsAndDaysDecide) {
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
        EXPECT_EQ(table.Take(0, row.bytes), row.taken) << int(row.bytes[1]) << "/" << int(row.bytes[2])
                                                       << " " << int(row.bytes[5]) << "/"
                                                       << int(row.bytes[6]);
        EXPECT_EQ(table.Years().empty(), !row.taken);
    }
}

TEST(DaylightSavingTable, ARejectedRecordIsWrittenBackAsItWasRead) {
    DaylightSavingTable table;
    const DstBytes rejected{7, 0, 5, 2, 7, 10, 28, 3};
    const DstBytes valid{25, 3, 30, 2, 26, 10, 26, 3};
    EXPECT_FALSE(table.Take(0, rejected));
    EXPECT_TRUE(table.Take(1, valid));
    EXPECT_FALSE(table.Complete());
    EXPECT_EQ(table.BytesToWrite(0), rejected);
    // A valid record is written as it stands, with the year twice.
    EXPECT_EQ(table.BytesToWrite(1), (DstBytes{25, 3, 30, 2, 25, 10, 26, 3}));

    // The calendars cannot reach a rejected record.
    table.SetDates(0, QDate(2007, 3, 25), QDate(2007, 10, 28));
    EXPECT_EQ(table.BytesToWrite(0), rejected);
    table.SetDates(1, QDate(2025, 3, 29), QDate(2025, 10, 25));
    EXPECT_EQ(table.BytesToWrite(1), (DstBytes{25, 3, 29, 2, 25, 10, 25, 3}));
}

TEST(DaylightSavingTable, ChangesAreSeenAgainstTheAsReadCopy) {
    DaylightSavingTable table;
    for (int i = 0; i < DstRecordCount; ++i)
        table.Take(i, {uint8_t(4 + i), 3, 28, 1, uint8_t(4 + i), 10, 31, 1});
    EXPECT_TRUE(table.Complete());
    const DaylightSavingTable asRead = table;
    EXPECT_TRUE(table.SameRecords(asRead));
    // Taking over the same dates still changes the hours to 2 and 3.
    table.SetDates(0, QDate(2004, 3, 28), QDate(2004, 10, 31));
    EXPECT_FALSE(table.SameRecords(asRead));
}

// --- The computer's time zone -----------------------------------------------------------

struct ZoneCase {
    const char* zone;
    int year;
    std::optional<std::pair<QDate, QDate>> dates;
};

TEST(DaylightSavingDates, FromTheZonesTransitions) {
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
        ASSERT_TRUE(zone.isValid()) << row.zone;
        EXPECT_EQ(DaylightSavingDates(zone, row.year), row.dates) << row.zone << " " << row.year;
    }
}

TEST(DaylightSavingTable, FillFromTheTimeZoneFromAYearOn) {
    DaylightSavingTable table;
    for (int i = 0; i < DstRecordCount; ++i)
        table.Take(i, {uint8_t(4 + i), 4, 1, 2, uint8_t(4 + i), 9, 1, 3});
    table.Take(30, {0, 0, 0, 0, 0, 0, 0, 0}); // rejected: left alone
    EXPECT_EQ(table.FillFromTimeZone(QTimeZone("Europe/Amsterdam"), 2025), 2035 - 2025);
    EXPECT_EQ(table.Record(20)->Start(), QDate(2024, 4, 1)); // before the year: untouched
    EXPECT_EQ(table.Record(21)->Start(), QDate(2025, 3, 30));
    EXPECT_EQ(table.Record(21)->End(), QDate(2025, 10, 26));
    EXPECT_EQ(table.BytesToWrite(31), (DstBytes{35, 3, 25, 2, 35, 10, 28, 3}));
    EXPECT_EQ(table.BytesToWrite(30), (DstBytes{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(table.FillFromTimeZone(QTimeZone("Asia/Tokyo"), 2025), 0);
}

} // namespace
