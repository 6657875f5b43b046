#pragma once

#include <core/EventLog.h>
#include <core/SampleDay.h>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lmt::client {

// One logged day of the evidence report: every minute of the day with its
// level and the limit in force, the equivalent levels of the clock's 5-, 15-
// and 60-minute windows, and the day's figures. Pure functions and plain data;
// the report's loader, its files and the tests share them.
//
// The log stamps its events with the limiter's clock and keeps one sample per
// minute from each "active" event on. A day is laid out in elapsed time: the
// n-th sample of a period is n minutes after the period's start. So a day on
// which summer time starts has 23 hours of minutes and the hour from 02:00 is
// missing; a day on which it ends has 25 and the hour from 02:00 comes twice,
// first on summer time. The time zone says where the clock jumped.

// The level of a sample byte at the limiter's resolution: byte / 2 + 50 dBA.
inline double SampleDba(uint8_t byte) {
    return byte / 2.0 + 50.0;
}

// The equivalent level of minute levels: 10 log10 of the mean of 10^(L/10).
// 0 for none.
double EnergyAverage(const std::vector<double>& levels);

// The window lengths of the report, in minutes.
inline constexpr std::array<int, 3> WindowLengths = {5, 15, 60};
inline constexpr int EvidenceWindow = 15; // LAeq,15min: the window of the rules

struct ReportMinute {
    QDateTime start;    // the minute's first instant, in UTC
    int wallMinute = 0; // hour * 60 + minute on the clock
    int utcOffset = 0;  // seconds, of the clock at that minute
    int limit = 0;      // dBA in force (LimitAt of the clock minute)
    bool logged = false;
    double average = 0; // dBA, when logged
    double peak = 0;
    bool Over() const { return logged && average > limit; }
};

// A window of the clock (hh:00, :15, :30, :45 for 15 minutes): LAeq of its
// logged minutes. Fewer than half of its minutes logged: incomplete; its
// level is shown but never counts as a complete window.
struct LevelWindow {
    int first = 0;                  // index of its first minute in the day
    int minutes = 0;                // minutes of the window in the day
    int startWall = 0, endWall = 0; // clock minutes; endWall 1440 is 24:00
    int utcOffset = 0;
    int logged = 0;
    double laeq = 0;
    bool complete = false;
    int limit = 0; // the lowest limit in force in the window
    int overMinutes = 0;
    bool Over() const { return complete && laeq > limit; }
};

// A sanction from the event list: from its start to its end (or, without an
// end in the day's log, to the end of the last logged minute after it).
struct SanctionSpan {
    QDateTime start, end; // UTC
    bool ended = false;
    bool live = false;
};

struct DayFigures {
    int minutes = 0; // minutes of the day: 1440, 1380 or 1500
    int logged = 0;
    int overMinutes = 0;
    int longestRun = 0;       // consecutive logged minutes above the limit
    int longestRunFirst = -1; // its first minute
    int highest = -1;         // the complete 15-minute window with the highest LAeq
    int windowsOver = 0;      // complete 15-minute windows above their limit
    int sanctions = 0;
    qint64 sanctionSeconds = 0;
    int coverOpenings = 0;
    int powerUps = 0;
    int errors = 0;
    int illegal = 0;
    int overlapping = 0; // samples on minutes another sample already had
    int outside = 0;     // samples that fall outside the day
    int NotLogged() const { return minutes - logged; }
};

// What the log holds for one date: usually one table of contents entry; two
// when the limiter's clock was set back over midnight.
struct DayPart {
    TocEntry toc;
    std::vector<LogEvent> events;                // in the order of the event table
    std::vector<std::array<uint8_t, 2>> samples; // average, peak bytes by place in the day
    std::vector<bool> read;                      // which samples arrived
};

struct DayInput {
    QDate date;
    std::vector<DayPart> parts;
    DayLimits limits;
    bool limitsKnown = false; // read with the samples; not for a day without them
};

struct ReportDay {
    QDate date;
    QDateTime begin, end; // UTC: the day's first instant and the next day's
    DayLimits limits;
    bool limitsKnown = false;
    std::vector<ReportMinute> minutes;
    std::array<std::vector<LevelWindow>, WindowLengths.size()> windows;
    std::vector<SanctionSpan> sanctions;
    EventList list; // the event list, as the event log window shows it
    DayFigures figures;

    const std::vector<LevelWindow>& Windows(int length) const;
    // "hh:mm" of a minute of the day, as the clock showed it.
    QString TimeText(int minute) const;
};

// The day's instants: the wall time `time` of `date` in `zone`, earliest
// first; two in the hour a clock goes back, none in the hour it skips.
std::vector<QDateTime> WallInstants(const QDate& date, const QTime& time, const QTimeZone& zone);

// Lays the day out and works out its windows and figures. `language` is for
// the event list's texts.
ReportDay BuildReportDay(const DayInput& input, const QTimeZone& zone, int language);

// "hh:mm" of a clock minute; 1440 is "24:00" (the end of the day's last window).
QString ClockText(int wallMinute);

} // namespace lmt::client
