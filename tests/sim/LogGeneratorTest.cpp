#include "LogGenerator.h"
#include "FactoryImage.h"
#include "MemoryLayout.h"

#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <set>

namespace lmt::sim::test {
namespace {

namespace L = layout;

struct Toc {
    QDate date;
    int firstEvent;
    int events;
    int samples;
};

class LogGeneratorTest : public ::testing::Test {
protected:
    static constexpr int Ring = L::RingSamples;

    void Generate(uint32_t seed, int days) {
        FillFactoryImage(memory, today, 100234);
        LogGenerator(seed, today).Fill(memory, days);
    }
    int Ext16(int a) const { return memory.External(a) << 8 | memory.External(a + 1); }
    Toc ReadToc(int k) const {
        const int a = L::Toc + 8 * k;
        return {QDate(2000 + memory.External(a), memory.External(a + 1), memory.External(a + 2)),
                Ext16(a + 3), memory.External(a + 5), Ext16(a + 6)};
    }
    QByteArray Log() const {
        QByteArray bytes;
        for (int a = L::Toc; a < L::ExternalSize; ++a)
            bytes.append(char(memory.External(a)));
        return bytes;
    }

    ManualClock clock;
    MemoryImage memory{clock};
    QDate today{2025, 3, 10};
};

// The layout the event log and the sample graph read, for a full and a short log.
TEST_F(LogGeneratorTest, DaysAreLaidOutAsTheClientReadsThem) {
    for (int days : {1, 5, 64}) {
        SCOPED_TRACE(days);
        Generate(11, days);
        const int firstFat = memory.External(L::FirstFat);
        const int lastFat = memory.External(L::LastFat);
        EXPECT_EQ((lastFat - firstFat + L::TocRecords) % L::TocRecords, days % L::TocRecords);

        int expectSample = int(memory.External24(L::FirstSample));
        int totalSamples = 0;
        for (int d = 0; d < days; ++d) {
            SCOPED_TRACE(d);
            const Toc toc = ReadToc((firstFat + d) % L::TocRecords);
            // Consecutive days ending yesterday.
            ASSERT_EQ(toc.date, today.addDays(d - days));
            ASSERT_GE(toc.events, 6);
            ASSERT_LE(toc.events, L::MaxEventsPerDay);
            ASSERT_LE(toc.firstEvent + toc.events, L::EventRecords); // never wraps
            ASSERT_GT(toc.samples, 0);
            ASSERT_LE(toc.samples, L::MinutesPerDay);
            if (d == 0) {
                EXPECT_EQ(toc.firstEvent, Ext16(L::EventStart));
            }

            std::set<int> kinds;
            int lastMinute = -1;
            int periodSamples = 0;
            int lastPointer = -1;
            int lastActiveMinute = -1;
            for (int i = 0; i < toc.events; ++i) {
                const int a = L::EventTable + 8 * (toc.firstEvent + i);
                const int kind = memory.External(a) >> 5;
                kinds.insert(kind);
                EXPECT_EQ(QDate(2003 + (memory.External(a) & 0x1F), memory.External(a + 1),
                                memory.External(a + 2)),
                          toc.date);
                const int minute = memory.External(a + 3) * 60 + memory.External(a + 4);
                EXPECT_LT(memory.External(a + 3), 24);
                EXPECT_LT(memory.External(a + 4), 60);
                EXPECT_GE(minute, lastMinute); // stored in time order
                lastMinute = minute;
                if (kind == LogGenerator::Active) {
                    const int pointer = int(memory.External24(a + 5));
                    if (lastPointer < 0) {
                        EXPECT_EQ(pointer, expectSample); // the day starts where the last ended
                    } else {
                        // Periods follow each other in the ring with a gap in time.
                        periodSamples += (pointer - lastPointer + Ring) % Ring;
                        EXPECT_GE(minute - lastActiveMinute, (pointer - lastPointer + Ring) % Ring);
                    }
                    lastPointer = pointer;
                    lastActiveMinute = minute;
                }
                if (kind == LogGenerator::Sanction) {
                    EXPECT_LT(memory.External(a + 5), 60); // seconds
                    EXPECT_TRUE(memory.External(a + 6) == 0 || memory.External(a + 6) == 1 ||
                                memory.External(a + 6) == 3);
                }
            }
            EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4}));
            EXPECT_LE(lastActiveMinute + (toc.samples - periodSamples), L::MinutesPerDay);
            for (int s = 0; s < toc.samples; ++s) {
                const int at = L::SampleRing + 2 * ((expectSample + s) % Ring);
                ASSERT_LE(memory.External(at), memory.External(at + 1)); // average <= peak
                ASSERT_NE(memory.External(at), 0xFF);
            }
            expectSample = (expectSample + toc.samples) % Ring;
            totalSamples += toc.samples;
        }
        EXPECT_EQ(int(memory.External24(L::LastSample)),
                  (int(memory.External24(L::FirstSample)) + totalSamples - 1) % Ring);
        if (days < L::TocRecords) {
            EXPECT_EQ(ReadToc(lastFat).date, QDate()); // unused TOC records are zero
        }
    }
}

TEST_F(LogGeneratorTest, SameSeedSameBytesOtherSeedOtherLog) {
    Generate(42, 10);
    const QByteArray first = Log();
    Generate(42, 10);
    EXPECT_EQ(Log(), first);
    Generate(43, 10);
    EXPECT_NE(Log(), first);
}

TEST_F(LogGeneratorTest, NoDaysLeavesAnEmptyLog) {
    Generate(1, 0);
    for (int a = L::Toc; a < L::Toc + 512; ++a)
        ASSERT_EQ(memory.External(a), 0);
    for (int a = L::EventStart; a <= L::LastFat; ++a)
        EXPECT_EQ(memory.External(a), 0);
    EXPECT_EQ(memory.External(L::EventTable), 0xFF);
}

TEST_F(LogGeneratorTest, FullLogWrapsItsRings) {
    // Over 64 days every ring start is passed in some seed; with this one the
    // samples run over the end of the ring.
    bool wrapped = false;
    for (uint32_t seed = 1; seed < 20 && !wrapped; ++seed) {
        Generate(seed, 64);
        wrapped = memory.External24(L::LastSample) < memory.External24(L::FirstSample);
    }
    EXPECT_TRUE(wrapped);
}

} // namespace
} // namespace lmt::sim::test
