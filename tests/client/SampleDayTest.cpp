// A logged day of samples: the reads, what is stored, the drawing along the
// day with its gaps, the limit line and the export.

#include <core/SampleDay.h>

#include <Language.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

using namespace lmt::client;

namespace {

constexpr int32_t Ring = 0x10000;

std::vector<Sample> Flat(int count, int average, int peak) {
    return std::vector<Sample>(size_t(count), Sample{average, peak, true});
}

int Zeros(const std::vector<GraphPoint>& points) {
    return int(std::count_if(points.begin(), points.end(),
                             [](const GraphPoint& p) { return p.level == 0; }));
}

TEST(SampleDay, LevelBytesRoundHalvesToEven) {
    const std::pair<int, int> rows[] = {{0, 50},    {1, 50},    {2, 51},    {3, 52},
                                        {100, 100}, {101, 100}, {103, 102}, {255, 178}};
    for (const auto& [byte, dba] : rows)
        EXPECT_EQ(SampleLevel(uint8_t(byte)), dba) << byte;
}

TEST(SampleDay, AShortDayReadsOnePartialBlockAndStoresOnlyItsSamples) {
    const auto reads = SampleReads(100, 10);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].address, Ring + 200);
    EXPECT_EQ(reads[2].address, Ring + 216);
    SampleStore store;
    store.Reset(100, 10);
    for (const auto& r : reads)
        store.Take({1, r.address, QByteArray(r.size, char(100))});
    EXPECT_EQ(store.Stored(), 10);
    EXPECT_EQ(store.Count(), 10);
    // The same answer again stores nothing.
    EXPECT_EQ(store.Take({1, reads[0].address, QByteArray(8, char(100))}), 0);
}

TEST(SampleDay, ADayAcrossTheRingsEndWrapsItsReadsAndItsSamples) {
    // Two samples before the end of the ring, four after it.
    const auto reads = SampleReads(98302, 6);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].address, 0x3FFFC);
    EXPECT_EQ(reads[0].size, 4); // never past the end of the area
    EXPECT_EQ(reads[1].address, Ring);
    EXPECT_EQ(reads[1].size, 8);
    EXPECT_EQ(reads[2].address, Ring + 8);
    EXPECT_EQ(reads[2].size, 4);
    // Neither does a read span the banks inside the ring.
    const auto inside = SampleReads(0x7FFE, 8);
    EXPECT_EQ(inside[0].address + inside[0].size, 0x20000);

    SampleStore store;
    store.Reset(98302, 6);
    store.Take({1, 0x3FFFC, QByteArray::fromHex("6466 6668")});
    store.Take({1, Ring, QByteArray::fromHex("6a6c 6e70 7274 7678")});
    // The last read's two samples lie past the day: not stored.
    EXPECT_EQ(store.Take({1, Ring + 8, QByteArray::fromHex("7a7c 7e80")}), 0);
    ASSERT_EQ(store.Stored(), 6);
    const auto& s = store.Samples();
    EXPECT_EQ(s[0], (Sample{100, 101, true}));
    EXPECT_EQ(s[2], (Sample{103, 104, true}));
    EXPECT_EQ(s[5], (Sample{109, 110, true}));

    // A second period that began after the wrap is placed from its own start.
    const DayGraph g = DrawDay(s, {{98302, 18 * 60}, {2, 20 * 60}}, {});
    ASSERT_EQ(g.average.back(), (GraphPoint{20 * 60 + 1, 109}));
    EXPECT_EQ(g.average[0], (GraphPoint{18 * 60, 100}));
}

TEST(SampleDay, ThreeHundredSamplesFromSixPmAndTheLimitAllDay) {
    const DayGraph g = DrawDay(Flat(300, 90, 96), {{5000, 18 * 60}}, {100, {}, {}, 0});
    ASSERT_EQ(g.average.size(), 300u);
    EXPECT_EQ(g.average.front().minute, 18 * 60);
    EXPECT_EQ(g.average.back().minute, 22 * 60 + 59);
    EXPECT_EQ(g.peak.back().level, 96);
    EXPECT_EQ(g.limit.size(), 1441u);
    EXPECT_EQ(g.limit.back(), (GraphPoint{1440, 100}));
    EXPECT_EQ(g.lastMinute, 1440);
    EXPECT_FALSE(g.inconsistent);
    // The moving average of the first sample is its level over fifteen.
    EXPECT_DOUBLE_EQ(g.moving.front().level, 90.0 / 15);
    EXPECT_DOUBLE_EQ(g.moving[14].level, 90.0);
}

TEST(SampleDay, ATenMinuteGapIsElevenZeroPoints) {
    // 60 samples from 18:00, the limiter off 19:00 to 19:10, then 30 more.
    const DayGraph g = DrawDay(Flat(90, 90, 96), {{500, 18 * 60}, {560, 19 * 60 + 10}}, {});
    EXPECT_EQ(Zeros(g.average), 11);
    EXPECT_EQ(Zeros(g.peak), 11);
    EXPECT_EQ(g.average[60], (GraphPoint{19 * 60, 0}));
    EXPECT_EQ(g.average[70], (GraphPoint{19 * 60 + 10, 0}));
    EXPECT_EQ(g.average[71], (GraphPoint{19 * 60 + 10, 90}));
    EXPECT_EQ(g.moving.size(), 90u); // the gap is not averaged
    // A period that starts before the last one ended is drawn and reported.
    EXPECT_TRUE(DrawDay(Flat(90, 90, 96), {{500, 18 * 60}, {560, 18 * 60 + 30}}, {}).inconsistent);
}

TEST(SampleDay, LinesBreakAtGapsAndMissingMinutesInsteadOfDroppingToZero) {
    const DayGraph g = DrawDay(Flat(90, 90, 96), {{500, 18 * 60}, {560, 19 * 60 + 10}}, {});
    for (const auto* points : {&g.average, &g.peak, &g.moving}) {
        const auto runs = LineRuns(*points);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].size(), 60u);
        EXPECT_EQ(runs[0].back().minute, 18 * 60 + 59);
        EXPECT_EQ(runs[1].size(), 30u);
        EXPECT_EQ(runs[1].front().minute, 19 * 60 + 10);
        for (const auto& run : runs)
            EXPECT_EQ(Zeros(run), 0);
    }
    // A minute that was not read breaks the line too.
    std::vector<Sample> holed = Flat(10, 80, 85);
    holed[4].valid = false;
    EXPECT_EQ(LineRuns(DrawDay(holed, {{0, 600}}, {}).average).size(), 2u);
    EXPECT_TRUE(LineRuns({}).empty());
    // Past the most stretches, the rest is drawn as one.
    std::vector<GraphPoint> comb;
    for (int m = 0; m < 40; m += 2)
        comb.push_back({m, 70});
    const auto capped = LineRuns(comb, 5);
    ASSERT_EQ(capped.size(), 5u);
    EXPECT_EQ(capped.back().size(), 16u);
}

TEST(SampleDay, LimitFollowsTheSlotsFromThePreviousDaysLast) {
    DayLimits limits;
    for (const MemoryBlock& b :
         {MemoryBlock{1, 0x100 + 8 * 2, QByteArray::fromHex("0800 1400 1700 0000")},
          MemoryBlock{1, 0x138 + 4 * 2, QByteArray::fromHex("06 00 0a 00")},
          MemoryBlock{1, 0x138 + 4 * 1 + 2, QByteArray::fromHex("03")},
          MemoryBlock{1, 0, QByteArray::fromHex("64")}})
        EXPECT_TRUE(TakeLimitBlock(limits, 2, b));
    EXPECT_FALSE(TakeLimitBlock(limits, 2, {1, 0x100, QByteArray(8, 0)})); // another day's
    EXPECT_EQ(limits, (DayLimits{100, {480, 1200, 1380}, {6, 0, 10}, 3}));
    EXPECT_EQ(LimitAt(limits, 479), 97);
    EXPECT_EQ(LimitAt(limits, 480), 94);
    EXPECT_EQ(LimitAt(limits, 1200), 100);
    EXPECT_EQ(LimitAt(limits, 1440), 90);
    // Sunday's previous day is Saturday.
    EXPECT_EQ(LimitReads(0)[2].address, 0x152);
}

TEST(SampleDay, ExportLeavesGapsOutAndHasTheColumnsOfTheFormat) {
    std::vector<Sample> samples = Flat(3, 90, 96);
    samples[1] = {95, 103, true};
    const DayGraph g = DrawDay(samples, {{7, 23 * 60 + 58}, {8, 23 * 60 + 59}},
                               {100, {480, 1200, 1380}, {6, 0, 4}, 3});
    const auto rows = ExportRows(g);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (ExportRow{1440, 90, 96, 96}));
    const QByteArray text = ExportText(
        {"LMT9 Sample data export", "Stored at: Monday 10 March 2025", "Date: Sun 9 March 2025"},
        rows);
    EXPECT_EQ(text,
              QByteArray("LMT9 Sample data export\r\n"
                         "Stored at: Monday 10 March 2025\r\n"
                         "\r\n"
                         "Date: Sun 9 March 2025\r\n"
                         "Minute         Time           dBA value      Peak value     Threshold\r\n"
                         "1438           23:58          90             96             96\r\n"
                         "1439           23:59          95             103            96\r\n"
                         "1440           24:00          90             96             96\r\n"));
    // Read by people: the header in the program's language, German here.
    const ExportHeader german = MakeExportHeader(QDate(2025, 3, 10), QDate(2025, 3, 9),
                                                 QLocale(QLocale::German), lmt::German);
    EXPECT_TRUE(ExportText(german, rows)
                    .startsWith("LMT9 Messdatenexport\r\nGespeichert am: Montag, 10. März "
                                "2025\r\n\r\nDatum: So., 9. März 2025\r\nMinute         Zeit "
                                "          dBA-Wert       Spitzenwert    Schwelle\r\n"))
        << ExportText(german, rows).toStdString();
    EXPECT_EQ(CsvText({rows[0], {1500, 80, 85, std::nullopt}}),
              QByteArray("minute,time,average_dba,peak_dba,limit_dba\n"
                         "1438,23:58,90,96,96\n1500,25:00,80,85,\n"));
}

} // namespace
