// The level limit in force at a moment: the threshold minus the running time
// slot's attenuation, from the answers of the limits read as they come off
// the line.

#include <LiveLimits.h>

#include <QList>
#include <QMap>

#include <gtest/gtest.h>

#include <vector>

using namespace lmt;

namespace {

// An 89 answer from bank 01: count, bank, address, the bytes.
LimiterMessage Answer(uint16_t address, const std::vector<uint8_t>& bytes) {
    LimiterMessage m;
    m.Length = uint8_t(5 + bytes.size());
    m.Data[1] = 0x89;
    m.Data[2] = uint8_t(bytes.size());
    m.Data[3] = 0x01;
    m.Data[4] = uint8_t(address >> 8);
    m.Data[5] = uint8_t(address);
    for (size_t i = 0; i < bytes.size(); ++i)
        m.Data[6 + i] = bytes[i];
    CalculateCRC(m);
    return m;
}

// Every day 08:00 (0 dB), 19:00 (-5 dB), 23:00 (-10 dB); Tuesday's slot 3 is -12 dB.
// Limiter day d is record d - 1, Sunday first.
LiveLimits WeekLimits(uint8_t threshold = 100, QList<int> days = {0, 1, 2, 3, 4, 5, 6}) {
    LiveLimits limits;
    EXPECT_TRUE(limits.TakeAnswer(Answer(0, {threshold, 0, 0, 74, 192, 132})));
    for (int k : days) {
        const std::vector<uint8_t> times = {8, 0, 19, 0, 23, 0, 0, 0};
        const std::vector<uint8_t> atts = {0, 5, uint8_t(k == 2 ? 12 : 10), 0};
        EXPECT_TRUE(limits.TakeAnswer(Answer(uint16_t(0x100 + 8 * k), times)));
        EXPECT_TRUE(limits.TakeAnswer(Answer(uint16_t(0x138 + 4 * k), atts)));
    }
    return limits;
}

struct LimitRow {
    QDate date; // 2025-01-01 is a Wednesday, 2025-01-05 a Sunday
    QTime time;
    std::optional<LimitInForce> expected;
};

class LimitTable : public ::testing::TestWithParam<LimitRow> {};

TEST_P(LimitTable, ThresholdMinusTheRunningSlot) {
    const LimitRow& r = GetParam();
    const auto limit = WeekLimits().At(QDateTime(r.date, r.time));
    EXPECT_EQ(limit, r.expected) << r.date.toString().toStdString() << " "
                                 << r.time.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    LiveLimits, LimitTable,
    ::testing::Values(
        // Before slot 1 the day before's slot 3 still runs (Tuesday's -12 dB).
        LimitRow{QDate(2025, 1, 1), QTime(7, 59), LimitInForce{88, 3, true, 12}},
        LimitRow{QDate(2025, 1, 1), QTime(8, 0), LimitInForce{100, 1, false, 0}},
        LimitRow{QDate(2025, 1, 1), QTime(19, 30), LimitInForce{95, 2, false, 5}},
        LimitRow{QDate(2025, 1, 1), QTime(23, 0), LimitInForce{90, 3, false, 10}},
        LimitRow{QDate(2025, 1, 5), QTime(0, 0), LimitInForce{90, 3, true, 10}}));

TEST(LiveLimits, NoLimitFromMissingOrImpossibleValues) {
    const QDateTime wednesdayMorning(QDate(2025, 1, 1), QTime(7, 0));
    const QDateTime wednesdayNoon(QDate(2025, 1, 1), QTime(12, 0));
    // Only Wednesday known: noon is fine, the morning needs Tuesday.
    const LiveLimits wednesday = WeekLimits(100, {3});
    EXPECT_TRUE(wednesday.At(wednesdayNoon));
    EXPECT_FALSE(wednesday.At(wednesdayMorning));
    // An unwritten threshold (FF) is no threshold.
    EXPECT_FALSE(WeekLimits(255).At(wednesdayNoon));
    // Nor is an attenuation beyond the slots' range.
    LiveLimits wild = WeekLimits();
    wild.TakeAnswer(Answer(0x138 + 12, {255, 255, 255, 0}));
    EXPECT_FALSE(wild.At(wednesdayNoon));
    // Other answers are not taken.
    EXPECT_FALSE(wild.TakeAnswer(Answer(0x2000, {1})));
    EXPECT_FALSE(wild.TakeAnswer(Answer(0x104, {1, 2})));
}

TEST(LiveLimits, AnswersThatDoNotAddUpAreNotTaken) {
    LiveLimits limits;
    LimiterMessage shorter = Answer(0, {100, 0, 0, 74, 192, 132});
    shorter.Length = 8; // says six bytes, carries three
    EXPECT_FALSE(limits.TakeAnswer(shorter));
    LimiterMessage otherBank = Answer(0, {100, 0, 0, 74, 192, 132});
    otherBank.Data[3] = 0x05; // the clock's NVRAM
    EXPECT_FALSE(limits.TakeAnswer(otherBank));
    LimiterMessage status = Answer(0, {100, 0, 0, 74, 192, 132});
    status.Data[1] = 0x86;
    EXPECT_FALSE(limits.TakeAnswer(status));
    EXPECT_FALSE(limits.threshold);
}

} // namespace
