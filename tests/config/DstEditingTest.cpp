#include <core/DstEditing.h>

#include <gtest/gtest.h>

using namespace lmt::config;

TEST(DstEditing, YearList) {
    const QStringList years = DstYearEntries(2007);
    ASSERT_EQ(years.size(), 35);
    EXPECT_EQ(years.first(), QStringLiteral("2007"));
    EXPECT_EQ(years.at(33), QStringLiteral("2040"));
    EXPECT_EQ(years.last(), QStringLiteral("2041+"));
}

TEST(DstEditing, ShowingARule) {
    struct Case {
        DstRule rule;
        DstChoice shown;
    } cases[] = {
        {{3, 10, true}, {2, 6, true}},                                     // March, October
        {{9, 12, true}, {8, 8, true}},   {{3, 10, false}, {9, -1, false}}, // no time correction
        {{0, 10, true}, {9, 6, false}}, // the end month shows, greyed
        {{3, 13, true}, {9, -1, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DstShowRule(c.rule), c.shown)
            << int(c.rule.StartMonth) << ".." << int(c.rule.EndMonth);
}

TEST(DstEditing, MonthChanges) {
    struct Case {
        DstRule before;
        DstChoice picked; // the lists right after the user's choice
        DstChoice shown;
        DstRule after;
    } cases[] = {
        // Start "No time correction": the rule is off, the end list greyed.
        {{3, 10, true}, {9, 6, true}, {9, -1, false}, {3, 10, false}},
        // March again: on, with the stored end month.
        {{3, 10, false}, {2, -1, false}, {2, 6, true}, {3, 10, true}},
        // End April, start June: the start moves to March.
        {{3, 4, true}, {5, 0, true}, {2, 0, true}, {3, 4, true}},
        // End moved before the start: the start follows.
        {{6, 10, true}, {5, 1, true}, {3, 1, true}, {4, 5, true}},
        {{3, 10, true}, {8, 8, true}, {8, 8, true}, {9, 12, true}},
        {{3, 10, true}, {0, 0, true}, {0, 0, true}, {1, 4, true}},
    };
    for (const Case& c : cases) {
        DstRule rule = c.before;
        EXPECT_EQ(DstMonthChanged(c.picked, rule), c.shown)
            << c.picked.Start << "/" << c.picked.End;
        EXPECT_EQ(rule, c.after) << c.picked.Start << "/" << c.picked.End;
    }
}
