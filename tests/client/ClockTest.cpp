// The limiter's clock: its BCD registers, the hour of daylight saving on the
// way in and out, and its offset from the computer's clock.

#include <core/LimiterClock.h>

#include <support/QtPrinters.h>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

QDateTime Wall(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

QDateTime Amsterdam(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Europe/Amsterdam"));
}

QByteArray Registers(std::initializer_list<uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(std::data(bytes)), qsizetype(bytes.size()));
}

TEST(LimiterClock, RegistersAreBcd) {
    EXPECT_EQ(DecodeClockRegisters(Registers({0x59, 0x30, 0x23, 0x04, 0x31, 0x12, 0x25})),
              Wall(2025, 12, 31, 23, 30, 59));
    EXPECT_EQ(DecodeClockRegisters(Registers({0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x04})),
              Wall(2004, 1, 1, 0, 0));
    // Erased memory, a 30 February and a short answer are no time.
    EXPECT_FALSE(DecodeClockRegisters(Registers({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
    EXPECT_FALSE(DecodeClockRegisters(Registers({0x00, 0x00, 0x12, 0x01, 0x30, 0x02, 0x25})));
    EXPECT_FALSE(DecodeClockRegisters(Registers({0x00, 0x00, 0x24, 0x01, 0x01, 0x01, 0x25})));
    EXPECT_FALSE(DecodeClockRegisters(Registers({0x00, 0x00, 0x12})));
}

struct ShownCase {
    QDateTime limiter;
    bool dst;
    QDateTime shown;
};

TEST(LimiterClock, ShownWithTheHourOfDaylightSaving) {
    const ShownCase rows[] = {
        {Wall(2025, 7, 1, 14, 0), false, Wall(2025, 7, 1, 14, 0)},
        {Wall(2025, 7, 1, 14, 0), true, Wall(2025, 7, 1, 15, 0)},
        // Across midnight, the month and the year.
        {Wall(2025, 7, 1, 23, 30, 15), true, Wall(2025, 7, 2, 0, 30, 15)},
        {Wall(2025, 6, 30, 23, 59, 59), true, Wall(2025, 7, 1, 0, 59, 59)},
        {Wall(2025, 12, 31, 23, 0), true, Wall(2026, 1, 1, 0, 0)},
    };
    for (const ShownCase& row : rows)
        EXPECT_EQ(ShownLimiterTime(row.limiter, row.dst), row.shown) << row.limiter.toString().toStdString();
}

struct SetCase {
    const char* name;
    QDateTime local;
    std::array<uint8_t, 8> written;
};

TEST(LimiterClock, SetFromTheComputersClockOnStandardTime) {
    const SetCase rows[] = {
        // Summer: one hour back, 00:30 becomes 23:30 of Saturday 5 July.
        {"SummerAfterMidnight", Amsterdam(2025, 7, 6, 0, 30, 12),
         {0x12, 0x30, 0x23, 0x07, 0x05, 0x07, 0x25, 0x00}},
        {"SummerNoon", Amsterdam(2025, 7, 6, 12, 0), {0x00, 0x00, 0x11, 0x01, 0x06, 0x07, 0x25, 0}},
        {"Winter", Amsterdam(2025, 1, 1, 0, 30), {0x00, 0x30, 0x00, 0x04, 0x01, 0x01, 0x25, 0}},
        // New Year's night of summer time somewhere far south: back into the old year.
        {"SummerNewYear", QDateTime(QDate(2026, 1, 1), QTime(0, 15), QTimeZone("Australia/Sydney")),
         {0x00, 0x15, 0x23, 0x04, 0x31, 0x12, 0x25, 0}},
        // Just after the spring step: 03:30 summer time is 02:30 winter time.
        {"AfterTheSpringStep", Amsterdam(2025, 3, 30, 3, 30),
         {0x00, 0x30, 0x02, 0x01, 0x30, 0x03, 0x25, 0}},
    };
    for (const SetCase& row : rows)
        EXPECT_EQ(ClockRegisterBytes(StandardTimeOf(row.local)), row.written) << row.name;
}

TEST(LimiterClock, OffsetFromTheComputerInSeconds) {
    // The limiter keeps winter time; so does the comparison.
    EXPECT_EQ(ClockOffsetSeconds(Wall(2025, 7, 6, 11, 0, 5), Amsterdam(2025, 7, 6, 12, 0)), 5);
    EXPECT_EQ(ClockOffsetSeconds(Wall(2025, 1, 6, 11, 59, 0), Amsterdam(2025, 1, 6, 12, 0)), -60);
    EXPECT_EQ(ClockOffsetSeconds(Wall(2025, 7, 5, 23, 30), Amsterdam(2025, 7, 6, 0, 30)), 0);
}

} // namespace
