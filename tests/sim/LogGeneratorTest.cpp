/*
 * Checks the history the simulated limiter's memory holds for a number of days ending yesterday.
 * Generate runs FillFactoryImage and then a seeded LogGenerator over the same MemoryImage on every
 * call, so a test can generate more than once. The tests then read external memory back as a
 * client does: TOC records through ReadToc, then each day's events in the event table, then its
 * samples in the sample ring. Ext16 and Log are the raw helpers for two-byte fields and whole-log
 * comparison.
 */
#include <lmt9/FactoryImage.h>
#include <lmt9/LogGenerator.h>
#include <lmt9/MemoryLayout.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace lmt::sim::test {
namespace {

namespace L = layout;

// One decoded 8-byte TOC record: the day's date, the index of its first event in the event table,
// how many events it has and how many samples it has.
struct Toc {
    QDate date;
    int firstEvent;
    int events;
    int samples;
};

class LogGeneratorTest : public ::testing::Test {
protected:
    // Slot count of the sample ring; every sample pointer and index in these tests is taken modulo
    // it.
    static constexpr int Ring = L::RingSamples;

    void Generate(uint32_t seed, int days) {
        // The factory fill comes first so the generator writes over a known image, with both given
        // the fixture's `today`.
        FillFactoryImage(memory, today, 100234);
        LogGenerator(seed, today).Fill(memory, days);
    }
    // A two-byte field stored high byte first, e.g. bytes 0x01 and 0x2C give 300.
    int Ext16(int a) const { return memory.External(a) << 8 | memory.External(a + 1); }
    Toc ReadToc(int k) const {
        // Record k starts 8*k bytes past L::Toc: year from 2000, month and day, a 16-bit first
        // event at +3, an 8-bit event count at +5 and a 16-bit sample count at +6.
        const int a = L::Toc + 8 * k;
        return {QDate(2000 + memory.External(a), memory.External(a + 1), memory.External(a + 2)),
                Ext16(a + 3), memory.External(a + 5), Ext16(a + 6)};
    }
    QByteArray Log() const {
        QByteArray bytes;
        // Every external byte from L::Toc up to L::ExternalSize, so a difference anywhere in that
        // range makes two logs unequal.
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
        // The gap from FirstFat to LastFat, taken round the TOC, is the number of days written,
        // e.g. with 64 records first 60 and last 1 give (1 - 60 + 64) % 64 = 5.
        EXPECT_EQ((lastFat - firstFat + L::TocRecords) % L::TocRecords, days % L::TocRecords);

        // Days follow each other in the sample ring, so the first day starts at FirstSample and
        // each later day where the previous one ended.
        int expectSample = int(memory.External24(L::FirstSample));
        int totalSamples = 0;
        for (int d = 0; d < days; ++d) {
            SCOPED_TRACE(d);
            // TOC records are read round from FirstFat, wrapping at TocRecords.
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
                // The top three bits of the first byte give the event kind, and the low five bits
                // give the year counted from 2003.
                const int kind = memory.External(a) >> 5;
                kinds.insert(kind);
                EXPECT_EQ(QDate(2003 + (memory.External(a) & 0x1F), memory.External(a + 1),
                                memory.External(a + 2)),
                          toc.date);
                // Minute of the day from the hour byte at +3 and the minute byte at +4.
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
                        // With one sample per minute, a period must fit before the next Active
                        // event's minute.
                        EXPECT_GE(minute - lastActiveMinute, (pointer - lastPointer + Ring) % Ring);
                    }
                    lastPointer = pointer;
                    lastActiveMinute = minute;
                }
                if (kind == LogGenerator::Sanction) {
                    // Sanction events carry seconds at +5 and a byte at +6 that may only be 0, 1
                    // or 3.
                    EXPECT_LT(memory.External(a + 5), 60); // seconds
                    EXPECT_TRUE(memory.External(a + 6) == 0 || memory.External(a + 6) == 1 ||
                                memory.External(a + 6) == 3);
                }
            }
            EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4}));
            // Samples not counted between Active events belong to the last period, which must end
            // by midnight.
            EXPECT_LE(lastActiveMinute + (toc.samples - periodSamples), L::MinutesPerDay);
            for (int s = 0; s < toc.samples; ++s) {
                const int at = L::SampleRing + 2 * ((expectSample + s) % Ring);
                // Each sample is two bytes: the average, then the peak.
                ASSERT_LE(memory.External(at), memory.External(at + 1)); // average <= peak
                ASSERT_NE(memory.External(at), 0xFF);
            }
            expectSample = (expectSample + toc.samples) % Ring;
            totalSamples += toc.samples;
        }
        // LastSample points at the last written slot, not one past it, wrapping round the ring.
        EXPECT_EQ(int(memory.External24(L::LastSample)),
                  (int(memory.External24(L::FirstSample)) + totalSamples - 1) % Ring);
        if (days < L::TocRecords) {
            // With fewer days than records, LastFat is the next free record, and it must still be
            // all zero.
            EXPECT_EQ(ReadToc(lastFat).date, QDate()); // unused TOC records are zero
        }
    }
}

// Generation depends only on the seed and the fixture's date: the same seed gives the same bytes,
// and a neighbouring seed gives a different log.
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
    // With no days, the first 512 bytes from L::Toc and the bytes from EventStart through LastFat
    // stay zero, and the event table starts with 0xFF.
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
        // The samples have wrapped when the inclusive last slot lies before the first one.
        wrapped = memory.External24(L::LastSample) < memory.External24(L::FirstSample);
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(LogGeneratorTest, TheSampleRingWrapsInsideEveryLog) {
    for (int days : {1, 3, 64}) {
        Generate(5, days);
        // Seed 5 has its sample run cross the ring end whatever the length, even for a single day.
        EXPECT_LT(memory.External24(L::LastSample), memory.External24(L::FirstSample)) << days;
    }
}

// Quiet by day, music near the limit in force in the evening, and a sanction
// where the level went over it.
TEST_F(LogGeneratorTest, LevelsFollowAVenueAndTheLimitInForce) {
    Generate(3, 20);
    const int firstFat = memory.External(L::FirstFat);
    int day = 0, evening = 0, over = 0, sanctionsOver = 0, sanctions = 0;
    for (int d = 0; d < 20; ++d) {
        const Toc toc = ReadToc((firstFat + d) % L::TocRecords);
        // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so `% 7` makes w 0 for Sunday up to 6 for
        // Saturday.
        const int w = toc.date.dayOfWeek() % 7;
        auto limitAt = [&](int minute) {
            // Before the day's first slot begins, the previous day's third slot is still in force.
            // Then each of the day's three slot start times that has passed puts its own
            // attenuation in force. The limit is Threshold minus the attenuation in force.
            int a = memory.External(L::SlotAttenuations + 4 * ((w + 6) % 7) + 2);
            for (int k = 0; k < 3; ++k)
                if (minute >= memory.External(L::SlotTimes + 8 * w + 2 * k) * 60 +
                                  memory.External(L::SlotTimes + 8 * w + 2 * k + 1))
                    a = memory.External(L::SlotAttenuations + 4 * w + k);
            return memory.External(L::Threshold) - a;
        };
        std::map<int, int> levelAt; // minute -> dBA
        int pointer = -1, start = 0, first = -1;
        for (int i = 0; i < toc.events; ++i) {
            const int a = L::EventTable + 8 * (toc.firstEvent + i);
            const int minute = memory.External(a + 3) * 60 + memory.External(a + 4);
            if (memory.External(a) >> 5 != LogGenerator::Active)
                continue;
            pointer = int(memory.External24(a + 5));
            if (first < 0)
                first = pointer;
            start = minute;
            const int next = [&] {
                for (int j = i + 1; j < toc.events; ++j)
                    if (memory.External(L::EventTable + 8 * (toc.firstEvent + j)) >> 5 ==
                        LogGenerator::Active)
                        return int(memory.External24(L::EventTable + 8 * (toc.firstEvent + j) + 5));
                // The last period runs up to the end of the day's samples.
                return (first + toc.samples) % Ring;
            }();
            for (int s = pointer; s != next; s = (s + 1) % Ring)
                levelAt[start + (s - pointer + Ring) % Ring] =
                    memory.External(L::SampleRing + 2 * s) / 2 + 50;
        }
        for (const auto& [minute, level] : levelAt) {
            const int margin = limitAt(minute) - level;
            // Before 17:00 the level must stay at least 20 dB below the limit. From 20:00 on it
            // must come within 12 dB of the limit or go over it.
            if (minute < 17 * 60) {
                EXPECT_GE(margin, 20) << minute;
                ++day;
            } else if (minute >= 20 * 60) {
                EXPECT_LE(margin, 12) << minute;
                ++evening;
            }
            over += margin < 0;
        }
        for (int i = 0; i < toc.events; ++i) {
            const int a = L::EventTable + 8 * (toc.firstEvent + i);
            // Only sanctions whose byte at +6 is not zero are counted.
            if (memory.External(a) >> 5 == LogGenerator::Sanction && memory.External(a + 6) != 0) {
                ++sanctions;
                const int minute = memory.External(a + 3) * 60 + memory.External(a + 4);
                // A sanction counts as over when a sample exists at its minute and that level
                // exceeds the limit then.
                sanctionsOver += levelAt.count(minute) && levelAt[minute] > limitAt(minute);
            }
        }
    }
    EXPECT_GT(day, 0);
    EXPECT_GT(evening, 0);
    EXPECT_GT(over, 0);
    // Sanctions fall where the level passed the limit (a quiet day gets one anyway).
    EXPECT_GT(sanctionsOver, sanctions / 2);
}

} // namespace
} // namespace lmt::sim::test
