// The evidence report's arithmetic on hand-made days: LAeq of the clock's
// windows, minutes over the limit across a slot change and across midnight,
// the days on which summer time starts and ends, sanctions, and the CSV lines.

#include <core/Report.h>
#include <core/ReportCsv.h>
#include <core/ReportDay.h>

#include "ReportSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace lmt::client;
using namespace lmt::test::report;

namespace {

// A report of the given days only, for their CSV lines.
Report Of(std::vector<ReportDay> days) {
    Report r;
    r.days = std::move(days);
    return r;
}

const LevelWindow* WindowAt(const ReportDay& day, int length, int startWall, int nth = 0) {
    for (const LevelWindow& w : day.Windows(length))
        if (w.startWall == startWall && nth-- == 0)
            return &w;
    return nullptr;
}

TEST(ReportLaeq, EnergyAverageOfTheLoggedMinutesOfEachWindow) {
    struct Row {
        const char* what;
        std::vector<std::optional<double>> levels; // from 10:00
        int length;
        double laeq;
        bool complete;
    };
    std::vector<std::optional<double>> half = Levels(30, 90);
    for (int i = 0; i < 30; ++i)
        half.push_back(100.0);
    std::vector<std::optional<double>> seven = Levels(7, 95);
    std::vector<std::optional<double>> eight = Levels(8, 95);
    std::vector<std::optional<double>> gap = Levels(15, 90);
    for (int i : {2, 3, 4, 9})
        gap[size_t(i)].reset(); // samples that never came: 11 of 15 left
    const Row rows[] = {
        {"equal levels give that level", Levels(15, 93.5), 15, 93.5, true},
        {"90 and 100 dB for half a window each", half, 60, 97.4, true},
        {"7 of 15 minutes logged", seven, 15, 95.0, false},
        {"8 of 15 minutes logged", eight, 15, 95.0, true},
        {"a minute that never arrived is not logged", gap, 15, 90.0, true},
        {"2 of 5 minutes logged", Levels(2, 80), 5, 80.0, false},
    };
    for (const Row& r : rows) {
        const ReportDay day = DayMaker(QDate(2025, 3, 4), 10 * 60, r.levels).Build();
        const LevelWindow* w = WindowAt(day, r.length, 10 * 60);
        ASSERT_NE(w, nullptr) << r.what;
        EXPECT_NEAR(w->laeq, r.laeq, 0.05) << r.what;
        EXPECT_EQ(w->complete, r.complete) << r.what;
    }
    EXPECT_NEAR(EnergyAverage({90, 100}), 97.40, 0.005);
}

TEST(ReportLaeq, IncompleteWindowsNeverCountAsComplete) {
    // 10:00-10:15 complete at 96; 10:15-10:30 only 7 minutes at 110: shown,
    // not the day's highest, not a window over the limit.
    auto levels = Levels(15, 96);
    for (int i = 0; i < 7; ++i)
        levels.push_back(110.0);
    const ReportDay day = DayMaker(QDate(2025, 3, 4), 10 * 60, levels).Build();
    ASSERT_GE(day.figures.highest, 0);
    EXPECT_EQ(day.Windows(15)[size_t(day.figures.highest)].startWall, 10 * 60);
    EXPECT_EQ(day.figures.windowsOver, 0);
    EXPECT_EQ(day.figures.overMinutes, 7);
    const QByteArray csv = ReportLaeq15Csv(Of({day}));
    EXPECT_EQ(csv, "date,start,end,laeq_dba,logged_minutes,complete,limit_dba,minutes_over_limit\n"
                   "2025-03-04,10:00,10:15,96.0,15,1,100,0\n"
                   "2025-03-04,10:15,10:30,110.0,7,0,100,7\n");
}

TEST(ReportLimits, OverTheLimitAcrossASlotChangeAndMidnight) {
    // Threshold 100; slot 1 from 08:05 at -6, slot 2 20:00 at 0, slot 3
    // 23:00 at -10; before slot 1 the previous day's slot 3 at -3.
    DayLimits limits;
    limits.threshold = 100;
    limits.slotStart = {8 * 60 + 5, 20 * 60, 23 * 60};
    limits.attenuation = {6, 0, 10};
    limits.previousAttenuation = 3;
    const QDate tuesday(2025, 3, 4);
    // 00:00 to 00:09 at 98 dB: above 97, the limit before slot 1.
    const ReportDay night = DayMaker(tuesday, 0, Levels(10, 98), limits).Build();
    EXPECT_EQ(night.minutes[0].limit, 97);
    EXPECT_EQ(night.figures.overMinutes, 10);
    EXPECT_EQ(night.figures.longestRun, 10);
    EXPECT_EQ(night.figures.longestRunFirst, 0);
    // 07:55 to 08:14 at 95 dB: under 97 until 08:04, over 94 from 08:05.
    const ReportDay morning = DayMaker(tuesday, 7 * 60 + 55, Levels(20, 95), limits).Build();
    EXPECT_EQ(morning.figures.overMinutes, 10);
    const LevelWindow* w = WindowAt(morning, 15, 8 * 60);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->limit, 94); // the lowest limit in force in the window
    EXPECT_EQ(w->overMinutes, 10);
    EXPECT_TRUE(w->Over());
    EXPECT_EQ(WindowAt(morning, 15, 7 * 60 + 45)->limit, 97);
    EXPECT_EQ(
        ReportMinutesCsv(Of({morning})).split('\n').mid(10, 3),
        (QList<QByteArray>{"2025-03-04,08:04,95.0,101.0,97,0", "2025-03-04,08:05,95.0,101.0,94,1",
                           "2025-03-04,08:06,95.0,101.0,94,1"}));
}

TEST(ReportLimits, ARunGoesOnOverMidnightInTheRangeNotInTheDay) {
    const QDate monday(2025, 3, 3), tuesday(2025, 3, 4);
    DayMaker late(monday, 23 * 60 + 50, Levels(10, 105));
    DayMaker early(tuesday, 0, Levels(5, 105));
    early.part.events = {Active(tuesday, 0, 5010)};
    ReportInput input;
    input.from = monday;
    input.to = QDate(2025, 3, 5); // a day without a log at the end
    late.day.parts = {late.part};
    early.day.parts = {early.part};
    input.days = {late.day, early.day};
    const Report report = BuildReport(input, Utc, 0);
    EXPECT_EQ(report.days[0].figures.longestRun, 10);
    EXPECT_EQ(report.days[1].figures.longestRun, 5);
    EXPECT_EQ(report.figures.longestRun, 15);
    EXPECT_EQ(report.figures.longestRunFirst.day, 0);
    EXPECT_EQ(report.days[0].TimeText(report.figures.longestRunFirst.index),
              QStringLiteral("23:50"));
    EXPECT_EQ(report.unlogged, (std::vector<QDate>{QDate(2025, 3, 5)}));
    EXPECT_EQ(report.figures.calendarDays, 3);
    EXPECT_EQ(report.figures.NotLogged(), 3 * 1440 - 15);
}

TEST(ReportDay, TheDaysSummerTimeStartsAndEnds) {
    const QTimeZone amsterdam("Europe/Amsterdam");
    ASSERT_TRUE(amsterdam.isValid());
    // 30 March 2025: 02:00 becomes 03:00. On from 01:00 for three hours.
    const ReportDay spring = DayMaker(QDate(2025, 3, 30), 60, Levels(180, 90)).Build(amsterdam);
    EXPECT_EQ(spring.figures.minutes, 23 * 60);
    EXPECT_EQ(spring.figures.logged, 180);
    EXPECT_EQ(spring.TimeText(60), QStringLiteral("01:00"));
    EXPECT_EQ(spring.TimeText(119), QStringLiteral("01:59"));
    EXPECT_EQ(spring.TimeText(120), QStringLiteral("03:00"));
    EXPECT_TRUE(spring.minutes[120].logged);
    EXPECT_EQ(WindowAt(spring, 15, 2 * 60), nullptr);
    EXPECT_NE(WindowAt(spring, 15, 4 * 60 + 45), nullptr);
    EXPECT_EQ(spring.Windows(15).size(), size_t(23 * 4));

    // 26 October 2025: 03:00 summer time becomes 02:00. On from 01:30 for
    // two hours: 01:30 to 02:59 summer time, then 02:00 to 02:29 again.
    const ReportDay autumn = DayMaker(QDate(2025, 10, 26), 90, Levels(120, 90)).Build(amsterdam);
    EXPECT_EQ(autumn.figures.minutes, 25 * 60);
    EXPECT_EQ(autumn.figures.logged, 120);
    EXPECT_EQ(autumn.Windows(15).size(), size_t(25 * 4));
    const LevelWindow* first = WindowAt(autumn, 15, 2 * 60, 0);
    const LevelWindow* second = WindowAt(autumn, 15, 2 * 60, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->utcOffset, 7200);
    EXPECT_EQ(second->utcOffset, 3600);
    EXPECT_EQ(first->logged, 15);
    EXPECT_EQ(second->logged, 15);
    EXPECT_EQ(WindowAt(autumn, 15, 2 * 60 + 30, 1)->logged, 0);
    // An event in the hour that comes twice follows the events before it.
    DayMaker late(QDate(2025, 10, 26), 90, Levels(120, 90));
    late.part.events.push_back(Event(late.day.date, EventKind::Sanction, 2 * 60 + 50, 0, 1));
    late.part.events.push_back(Event(late.day.date, EventKind::Sanction, 2 * 60 + 5, 0, 0));
    const ReportDay sanctioned = late.Build(amsterdam);
    ASSERT_EQ(sanctioned.sanctions.size(), 1u);
    EXPECT_EQ(sanctioned.figures.sanctionSeconds, 15 * 60);
}

TEST(ReportDay, SanctionsCoversPowerUpsAndErrorsFromTheEvents) {
    const QDate date(2025, 3, 4);
    DayMaker maker(date, 21 * 60, Levels(30, 99));
    auto& e = maker.part.events;
    e.insert(e.begin(), Event(date, EventKind::PoweredUp, 21 * 60));
    e.push_back(Event(date, EventKind::Status, 21 * 60 + 1, 0, 0x20)); // LMT OK
    e.push_back(Event(date, EventKind::Status, 21 * 60 + 2, 0x41, 0)); // power supply
    e.push_back(Event(date, EventKind::CoverOpened, 21 * 60 + 3));
    e.push_back(Event(date, EventKind::Sanction, 21 * 60 + 10, 30, 1)); // 21:10:30
    e.push_back(Event(date, EventKind::Sanction, 21 * 60 + 12, 0, 0));  // ended 21:12:00
    e.push_back(Event(date, EventKind::Sanction, 21 * 60 + 20, 0, 3));  // live, no end
    const ReportDay day = maker.Build();
    const DayFigures& f = day.figures;
    EXPECT_EQ(f.powerUps, 1);
    EXPECT_EQ(f.errors, 1);
    EXPECT_EQ(f.coverOpenings, 1);
    ASSERT_EQ(f.sanctions, 2);
    EXPECT_TRUE(day.sanctions[0].ended);
    EXPECT_FALSE(day.sanctions[1].ended);
    // 90 s, then the open one to the end of the last logged minute (21:30).
    EXPECT_EQ(f.sanctionSeconds, 90 + 10 * 60);
}

TEST(ReportDay, SamplesOnMinutesAlreadyLoggedAreLeftOutAndCounted) {
    // The clock set back by five minutes: a second period starts at 10:05
    // while the first, from 10:00, ran ten minutes.
    const QDate date(2025, 3, 4);
    DayMaker maker(date, 10 * 60, Levels(20, 90));
    maker.part.events.push_back(Active(date, 10 * 60 + 5, 5010));
    const ReportDay day = maker.Build();
    EXPECT_EQ(day.figures.logged, 15);
    EXPECT_EQ(day.figures.overlapping, 5);
}

TEST(ReportNames, DefaultAndGiven) {
    EXPECT_EQ(DefaultReportName(123456, QDate(2025, 3, 3), QDate(2025, 3, 9)),
              QStringLiteral("lmt9-123456-2025-03-03-2025-03-09"));
    for (const char* good : {"venue march", "lmt9-1-2025"})
        EXPECT_TRUE(ValidReportName(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "..", "a/b", "a\\b", "-x", "tab\there", "x:y"})
        EXPECT_FALSE(ValidReportName(QString::fromLatin1(bad))) << bad;
}

} // namespace
