#include <RepeatedNotice.h>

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
    for (const auto& c : cases)
        EXPECT_EQ(RepeatedNotice("No", c.times, c.language), c.boxes) << c.times;
}
