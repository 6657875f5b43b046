/*
 * Checks the rate texts, whose units step by 1000 (1536 gives 1.54 kb/sec, 1000 gives 1 kb/sec)
 * and use the locale's decimal mark, and the running rate from ticked byte totals.
 */
#include <core/TransferSpeed.h>

#include <gtest/gtest.h>

using namespace lmt::update;

TEST(TransferSpeed, TextsByRate) {
    const QLocale c(QLocale::C), nl(QLocale::Dutch, QLocale::Netherlands);
    struct Row {
        double rate;
        QLocale locale;
        const char* text;
    } rows[] = {{999, c, "999 bytes/sec"},  {1536, c, "1.54 kb/sec"}, {1536, nl, "1,54 kb/sec"},
                {2500000, c, "2.5 Mb/sec"}, {0, c, "0 bytes/sec"},    {1000, c, "1 kb/sec"},
                {3.25e9, c, "3.25 Gb/sec"}};
    for (const Row& r : rows)
        EXPECT_EQ(SpeedText(r.rate, r.locale), QString(r.text)) << r.rate;
}

TEST(TransferSpeed, FirstTicksCountFromZeroSamples) {
    TransferSpeed s;
    // The expected rate is the newest total minus the one four ticks back (zero before there are
    // any), over 4 and times 2: a first tick of 4000 gives 2000.
    s.Tick(4000);
    EXPECT_DOUBLE_EQ(s.BytesPerSecond(), 4000 / 4.0 * 2);
    s.Tick(6000);
    EXPECT_DOUBLE_EQ(s.BytesPerSecond(), 6000 / 4.0 * 2);
    for (int i = 0; i < 3; ++i)
        s.Tick(6000 + (i + 1) * 1000); // samples 4000 6000 7000 8000 9000
    EXPECT_DOUBLE_EQ(s.BytesPerSecond(), (9000 - 4000) / 4.0 * 2);
    s.Reset();
    EXPECT_DOUBLE_EQ(s.BytesPerSecond(), 0);
}
