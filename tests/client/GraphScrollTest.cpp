// What the sample graph computes from its axes: the hours a day opens on, a
// view kept inside the day, the time labels and the readout under the mouse.

#include <core/GraphScroll.h>
#include <core/ReportDay.h>

#include <Language.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

using namespace lmt::client;

namespace {

DayGraph Logged(std::vector<GraphPoint> average) {
    DayGraph g;
    g.peak = average;
    for (GraphPoint& p : g.peak)
        p.level = p.level > 0 ? p.level + 7 : 0;
    g.average = std::move(average);
    return g;
}

TEST(GraphScroll, ADayOpensOnItsLoggedHours) {
    const struct {
        std::vector<GraphPoint> points;
        std::pair<double, double> hours;
    } cases[] = {
        {{{18 * 60, 70}, {19 * 60, 0}, {21 * 60 + 9, 80}}, {18, 22}}, // an evening with a gap
        {{{18 * 60 + 59, 70}}, {18, 19}},                             // one minute
        {{{0, 70}, {23 * 60 + 59, 70}}, {0, 24}},                     // the whole day
        {{{19 * 60, 0}, {19 * 60 + 1, 0}}, {0, 24}},                  // gap points only
        {{}, {0, 24}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoggedHours(Logged(c.points)), c.hours) << c.points.size();
}

TEST(GraphScroll, AViewStaysInsideTheDayAndKeepsItsWidth) {
    using R = std::pair<double, double>;
    const struct {
        R view;
        double dayEnd;
        R kept;
    } cases[] = {
        {{18, 22}, 24, {18, 22}},       // inside: as it is
        {{18.25, 25.25}, 24, {17, 24}}, // a zoom out past midnight
        {{-3, 4}, 24, {0, 7}},          // a drag before the day's start
        {{-12, 36}, 24, {0, 24}},       // wider than the day
        {{-1, 26}, 26, {0, 26}},        // a day logged past midnight
        {{10, 10.01}, 24, {10.005 - ShortestView / 2, 10.005 + ShortestView / 2}},
        {{23.99, 24}, 24, {24 - ShortestView, 24}},
        {{5, 3}, 24, {0, 24}}, // nonsense: the whole day
    };
    for (const auto& c : cases) {
        const R kept = ClampToDay(c.view.first, c.view.second, c.dayEnd);
        EXPECT_NEAR(kept.first, c.kept.first, 1e-9) << c.view.first << " " << c.view.second;
        EXPECT_NEAR(kept.second, c.kept.second, 1e-9) << c.view.first << " " << c.view.second;
    }
}

TEST(GraphScroll, TimeLabelsAreClockTimesAtAStepThatFits) {
    auto texts = [](double from, double to, int room) {
        QStringList t;
        for (int m : TimeTicks(from, to, room))
            t << ClockText(m);
        return t.join(QLatin1Char(' '));
    };
    EXPECT_EQ(texts(0, 24, 13), QStringLiteral("00:00 02:00 04:00 06:00 08:00 10:00 12:00 14:00 "
                                               "16:00 18:00 20:00 22:00 24:00"));
    EXPECT_EQ(texts(0, 24, 30), QStringLiteral("00:00 01:00 02:00 03:00 04:00 05:00 06:00 07:00 "
                                               "08:00 09:00 10:00 11:00 12:00 13:00 14:00 15:00 "
                                               "16:00 17:00 18:00 19:00 20:00 21:00 22:00 23:00 "
                                               "24:00"));
    EXPECT_EQ(texts(18, 22, 10), QStringLiteral("18:00 18:30 19:00 19:30 20:00 20:30 21:00 "
                                                "21:30 22:00"));
    EXPECT_EQ(texts(20.1, 20.3, 3), QStringLiteral("20:10 20:15"));
    EXPECT_EQ(texts(7.99, 8.2, 3), QStringLiteral("08:00 08:05 08:10"));
    EXPECT_EQ(texts(23, 25, 3), QStringLiteral("23:00 24:00 25:00"));
    EXPECT_EQ(texts(0, 24, 1), QStringLiteral("00:00 06:00 12:00 18:00 24:00")); // the largest step
    EXPECT_EQ(texts(5, 3, 10), QString());
}

TEST(GraphScroll, TheReadoutIsTheTimeAndThePeakWithItsUnit) {
    const DayGraph g = Logged({{20 * 60 + 41, 90}, {20 * 60 + 42, 0}});
    for (int language : {0, 1, 2, 3}) {
        const auto r = ReadoutAt(20 + 41.0 / 60, 18, 22, g, language);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->time, QStringLiteral("20:41"));
        EXPECT_EQ(r->level, QStringLiteral("97 dBA")) << language;
    }
    // A gap point: the time, no level; outside the view or the logged
    // minutes: nothing.
    EXPECT_EQ(ReadoutAt(20 + 42.0 / 60, 18, 22, g, 0), (Readout{QStringLiteral("20:42"), {}}));
    EXPECT_FALSE(ReadoutAt(20 + 43.0 / 60, 18, 22, g, 0));
    EXPECT_FALSE(ReadoutAt(22.5, 18, 22, g, 0));
}

} // namespace
