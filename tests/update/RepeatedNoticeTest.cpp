/*
 * Checks how one notice repeated many times, or a long list of different notices, is cut to at
 * most three boxes whose last one counts what was left out, in English and Dutch.
 */
#include <core/RepeatedNotice.h>

#include <gtest/gtest.h>

using namespace lmt::update;

TEST(RepeatedNotice, AFewBoxesThenOneThatCountsTheRest) {
    const struct {
        qsizetype times;
        int language;
        QStringList boxes;
    } cases[] = {
        {0, lmt::English, {}},
        {1, lmt::English, {"No"}},
        {3, lmt::English, {"No", "No", "No"}},
        {4, lmt::English, {"No", "No", "No\r(2 more times)"}},
        {65536, lmt::English, {"No", "No", "No\r(65534 more times)"}},
        {5, lmt::Dutch, {"No", "No", "No\r(nog 3 keer)"}},
    };
    // The third box stands for itself and all after it: 4 times says 2 more, 65536 says 65534,
    // that is times minus the two shown before it.
    for (const auto& c : cases)
        EXPECT_EQ(RepeatedNotice("No", c.times, c.language), c.boxes) << c.times;
}

TEST(CappedNotices, DifferentNoticesAFewThenOneThatCountsTheRest) {
    const QStringList three{"a", "b", "c"};
    EXPECT_EQ(CappedNotices({}), QStringList{});
    EXPECT_EQ(CappedNotices(three), three);
    QStringList many;
    for (int i = 0; i < 4000; ++i)
        many << QString::number(i);
    // Different notices count only those after the third: 4000 notices give three shown and 4000 -
    // 3 = 3997 more.
    EXPECT_EQ(CappedNotices(many), (QStringList{"0", "1", "2\r(and 3997 more)"}));
    EXPECT_EQ(CappedNotices({"a", "b", "c", "d"}, lmt::Dutch),
              (QStringList{"a", "b", "c\r(en nog 1)"}));
}
