/*
 * Lays out one logged day minute by minute in UTC and works out its windows and figures.
 * MakeMinutes gives each minute its instant, clock minute, offset and limit; PlaceSamples puts
 * each read sample on its minute by elapsed time from its period's start; MakeWindows groups the
 * minutes into clock windows; CountMinutes and CountEvents fill the figures. BuildReportDay keeps
 * that order: windows need the samples placed, CountMinutes reads the 15-minute windows, and an
 * open sanction's end needs the logged minutes. Resolve and WallInstants turn the limiter's wall
 * times into instants of the zone.
 */
#include <core/ReportDay.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace lmt::client {

namespace {

constexpr int MinutesPerDay = 24 * 60;

// Forward distance on the ring, wrapping past its end: from RingLength - 2 to 1 is 3.
int Distance(uint32_t from, uint32_t to) {
    return int((int64_t(to) - int64_t(from) + RingLength) % RingLength);
}

// The instant of a wall time: the earliest not before `notBefore` (when
// given and there is one), else the earliest. A wall time the clock skipped
// is read on the time before the jump, which puts it after the jump: 02:30
// on the morning summer time starts is 03:30 summer time.
QDateTime Resolve(const QDate& date, const QTime& time, const QTimeZone& zone,
                  const QDateTime& notBefore = {}) {
    const auto candidates = WallInstants(date, time, zone);
    // No instant means the clock skipped this time; read on the offset of the day before, 02:30 at
    // +3600 is 01:30 UTC, which is 03:30 at +7200.
    if (candidates.empty()) {
        const QDateTime wall(date, time, Qt::UTC);
        return wall.addSecs(-zone.offsetFromUtc(wall.addDays(-1)));
    }
    // Taking the first candidate not before notBefore puts a later period or event on the second
    // pass of an hour the clock repeated.
    if (notBefore.isValid())
        for (const QDateTime& t : candidates)
            if (t >= notBefore)
                return t;
    return candidates.front();
}

bool IsError(const LogEvent& e) {
    // An error is any nonzero b5, or any bit of b6 other than 0x20; b6 equal to 0x20 alone is not
    // one.
    return e.kind == EventKind::Status && (e.b5 != 0 || (e.b6 & ~0x20) != 0);
}

QDate EventDate(const LogEvent& e, const QDate& fallback) {
    const QDate d(e.year, e.month, e.day);
    // An impossible stamp falls back to the day's own date.
    return d.isValid() ? d : fallback;
}

// Places the samples of one table of contents entry on the day's minutes, as
// the sample graph does, but in elapsed time from each period's start.
void PlaceSamples(ReportDay& day, const DayPart& part, const QTimeZone& zone) {
    const std::vector<ActivePeriod> periods =
        BuildEventList(part.events, false, 0).periods; // in time order
    const int n = int(periods.size());
    const int count = int(part.samples.size());
    if (n == 0 || count == 0)
        return;
    // offset(i) is the number of samples before period i and length(i) the samples of period i,
    // both counted by pointer distance from the periods' ring pointers.
    auto offset = [&](int i) { return Distance(periods[0].pointer, periods[size_t(i)].pointer); };
    auto length = [&](int i) {
        return Distance(periods[size_t(i)].pointer, periods[size_t(i) + 1].pointer);
    };
    std::vector<QDateTime> starts(static_cast<size_t>(n));
    QDateTime previousEnd;
    // Each period's start is resolved at or after the previous period's end, so periods stay in
    // order through a repeated hour; the last period's end is never needed.
    for (int i = 0; i < n; ++i) {
        const int m = periods[size_t(i)].minute;
        starts[size_t(i)] = Resolve(day.date, QTime(m / 60, m % 60), zone, previousEnd);
        if (i + 1 < n)
            previousEnd = starts[size_t(i)].addSecs(60LL * length(i));
    }
    const int dayMinutes = int(day.minutes.size());
    int i = -1;
    int rem = 0;
    for (int r = 0; r < count; ++r) {
        // A period without samples (the limiter went off in its first minute)
        // is passed over.
        while (rem == 0 && i + 1 < n) {
            ++i;
            rem = i + 1 < n ? length(i) : count - r;
        }
        --rem;
        // An unread sample still takes up its minute in the period, so the samples after it keep
        // their places.
        if (size_t(r) >= part.read.size() || !part.read[size_t(r)])
            continue;
        // Sample r falls r - offset(i) minutes after its period's start: with offset 10, sample 12
        // lands 2 minutes in.
        const QDateTime at = starts[size_t(i)].addSecs(60LL * (r - offset(i)));
        const qint64 index = day.begin.secsTo(at) / 60;
        if (day.begin.secsTo(at) < 0 || index >= dayMinutes) {
            ++day.figures.outside;
            continue;
        }
        ReportMinute& minute = day.minutes[size_t(index)];
        // The first sample placed on a minute is kept; later ones only count as overlapping.
        if (minute.logged) {
            ++day.figures.overlapping;
            continue;
        }
        minute.logged = true;
        minute.average = SampleDba(part.samples[size_t(r)][0]);
        minute.peak = SampleDba(part.samples[size_t(r)][1]);
    }
}

void MakeMinutes(ReportDay& day, const QTimeZone& zone) {
    // The day's real length in minutes: 1380, 1440 or 1500 when the clock jumps.
    const int count = int(day.begin.secsTo(day.end) / 60);
    day.minutes.resize(size_t(std::max(count, 0)));
    // The offsets change only at the zone's transitions.
    const auto transitions = zone.transitions(day.begin, day.end);
    size_t next = 0;
    // Starting from the offset at the day's first instant, each transition is applied once the
    // minutes reach its instant.
    int offset = zone.offsetFromUtc(day.begin);
    for (int k = 0; k < count; ++k) {
        ReportMinute& m = day.minutes[size_t(k)];
        m.start = day.begin.addSecs(60LL * k);
        while (next < size_t(transitions.size()) && transitions[qsizetype(next)].atUtc <= m.start)
            offset = transitions[qsizetype(next++)].offsetFromUtc;
        m.utcOffset = offset;
        const qint64 local = m.start.toSecsSinceEpoch() + offset;
        // Local seconds over 60, taken modulo 1440 twice so negative values stay in 0..1439; local
        // 23:59 gives 1439.
        m.wallMinute = int(((local / 60) % MinutesPerDay + MinutesPerDay) % MinutesPerDay);
        // Without known limits every minute's limit is 0.
        m.limit = day.limitsKnown ? LimitAt(day.limits, m.wallMinute) : 0;
    }
}

std::vector<LevelWindow> MakeWindows(const std::vector<ReportMinute>& minutes, int length) {
    std::vector<LevelWindow> windows;
    std::vector<double> levels;
    auto close = [&] {
        if (windows.empty())
            return;
        LevelWindow& w = windows.back();
        w.laeq = EnergyAverage(levels);
        // At least half the minutes logged: 8 of 15, 3 of 5, 30 of 60.
        w.complete = 2 * w.logged >= length;
        levels.clear();
    };
    for (int k = 0; k < int(minutes.size()); ++k) {
        const ReportMinute& m = minutes[size_t(k)];
        const int slot = m.wallMinute / length;
        // A new window starts when the clock slot or the offset changes, so the hour the clock
        // repeats gives two separate windows starting at 02:00, the first on summer time.
        if (windows.empty() || windows.back().startWall != slot * length ||
            windows.back().utcOffset != m.utcOffset) {
            close();
            LevelWindow w;
            w.first = k;
            w.startWall = slot * length;
            w.endWall = w.startWall + length;
            w.utcOffset = m.utcOffset;
            w.limit = m.limit;
            windows.push_back(w);
        }
        LevelWindow& w = windows.back();
        ++w.minutes;
        // The window keeps the lowest limit of its minutes, starting from its first minute's.
        w.limit = std::min(w.limit, m.limit);
        if (m.logged) {
            ++w.logged;
            levels.push_back(m.average);
            if (m.Over())
                ++w.overMinutes;
        }
    }
    close();
    return windows;
}

void CountEvents(ReportDay& day, const DayInput& input, const QTimeZone& zone) {
    DayFigures& f = day.figures;
    QDateTime previous;
    std::optional<SanctionSpan> running;
    auto endRunning = [&](const QDateTime& at) {
        if (!running)
            return;
        running->end = at;
        running->ended = true;
        day.sanctions.push_back(*running);
        running.reset();
    };
    for (const DayPart& part : input.parts) {
        // The event table holds the events in the order they happened.
        for (const LogEvent& e : part.events) {
            if (e.kind == EventKind::Illegal) {
                ++f.illegal;
                continue;
            }
            // A sanction event carries its seconds in b5, capped at 59.
            const int seconds = e.kind == EventKind::Sanction ? std::min<int>(e.b5, 59) : 0;
            // Resolving each event not before the previous one keeps events in order through a
            // repeated hour.
            const QDateTime at =
                Resolve(EventDate(e, day.date), QTime(e.hour, e.minute, seconds), zone, previous);
            previous = at;
            switch (e.kind) {
            case EventKind::PoweredUp:
                ++f.powerUps;
                break;
            case EventKind::CoverOpened:
                ++f.coverOpenings;
                break;
            case EventKind::Status:
                if (IsError(e))
                    ++f.errors;
                break;
            case EventKind::Sanction:
                // b6 1 or 3 starts a sanction (3 sets live) and 0 ends one; other values change
                // nothing.
                if (e.b6 == 1 || e.b6 == 3) {
                    // A new sanction while one runs: the limiter started over.
                    endRunning(at);
                    running = SanctionSpan{at, at, false, e.b6 == 3};
                } else if (e.b6 == 0) {
                    endRunning(at);
                }
                break;
            case EventKind::Active:
            case EventKind::Illegal:
                break;
            }
        }
    }
    if (running) {
        // No end in the log: up to the end of the last logged minute after it.
        running->end = running->start;
        // Ended stays false; with no logged minute ending after its start the span has length 0.
        for (const ReportMinute& m : day.minutes)
            if (m.logged && m.start.addSecs(60) > running->start)
                running->end = m.start.addSecs(60);
        day.sanctions.push_back(*running);
    }
    f.sanctions = int(day.sanctions.size());
    for (const SanctionSpan& s : day.sanctions)
        f.sanctionSeconds += std::max<qint64>(0, s.start.secsTo(s.end));
}

void CountMinutes(ReportDay& day) {
    DayFigures& f = day.figures;
    f.minutes = int(day.minutes.size());
    int run = 0;
    for (int k = 0; k < f.minutes; ++k) {
        const ReportMinute& m = day.minutes[size_t(k)];
        if (m.logged)
            ++f.logged;
        // Unlogged minutes are never over, so a gap in the log ends a run; its first minute is k -
        // run + 1.
        if (m.Over()) {
            ++f.overMinutes;
            if (++run > f.longestRun) {
                f.longestRun = run;
                f.longestRunFirst = k - run + 1;
            }
        } else {
            run = 0;
        }
    }
    const auto& w15 = day.Windows(EvidenceWindow);
    for (int k = 0; k < int(w15.size()); ++k) {
        const LevelWindow& w = w15[size_t(k)];
        if (!w.complete)
            continue;
        if (w.Over())
            ++f.windowsOver;
        // The strict comparison keeps the earliest of equal highest windows.
        if (f.highest < 0 || w.laeq > w15[size_t(f.highest)].laeq)
            f.highest = k;
    }
}

} // namespace

double EnergyAverage(const std::vector<double>& levels) {
    if (levels.empty())
        return 0;
    double sum = 0;
    for (double l : levels)
        sum += std::pow(10.0, l / 10.0);
    // 60 and 70 dBA give 10 log10((1e6 + 1e7) / 2), about 67.4 dBA.
    return 10.0 * std::log10(sum / double(levels.size()));
}

std::vector<QDateTime> WallInstants(const QDate& date, const QTime& time, const QTimeZone& zone) {
    const QDateTime wall(date, time, Qt::UTC);
    std::set<int> offsets;
    // The zone's offsets are sampled every 6 hours from 30 h before to 30 h after the wall time
    // read as UTC.
    for (int h = -30; h <= 30; h += 6)
        offsets.insert(zone.offsetFromUtc(wall.addSecs(3600LL * h)));
    std::vector<QDateTime> instants;
    for (int o : offsets) {
        const QDateTime t = wall.addSecs(-o);
        // A candidate counts only if the zone really has that offset at it: in a repeated hour
        // both offsets pass, in a skipped hour neither does.
        if (zone.offsetFromUtc(t) == o)
            instants.push_back(t);
    }
    std::sort(instants.begin(), instants.end());
    // Two offsets can give the same instant, so duplicates are removed after sorting.
    instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
    return instants;
}

const std::vector<LevelWindow>& ReportDay::Windows(int length) const {
    for (size_t k = 0; k < WindowLengths.size(); ++k)
        if (WindowLengths[k] == length)
            return windows[k];
    // A length not in WindowLengths falls back to index 1, the 15-minute windows.
    return windows[1];
}

QString ReportDay::TimeText(int minute) const {
    // A minute outside the day gives an empty string.
    if (minute < 0 || minute >= int(minutes.size()))
        return {};
    return ClockText(minutes[size_t(minute)].wallMinute);
}

QString ClockText(int wallMinute) {
    // 75 gives "01:15" and 1440 gives "24:00".
    return QStringLiteral("%1:%2")
        .arg(wallMinute / 60, 2, 10, QLatin1Char('0'))
        .arg(wallMinute % 60, 2, 10, QLatin1Char('0'));
}

ReportDay BuildReportDay(const DayInput& input, const QTimeZone& zone, int language) {
    ReportDay day;
    day.date = input.date;
    day.limits = input.limits;
    day.limitsKnown = input.limitsKnown;
    // Both bounds use the earliest instant of midnight, so a day's minutes end where the next
    // day's begin.
    day.begin = Resolve(input.date, QTime(0, 0), zone);
    day.end = Resolve(input.date.addDays(1), QTime(0, 0), zone);
    MakeMinutes(day, zone);
    std::vector<LogEvent> events;
    for (const DayPart& part : input.parts) {
        PlaceSamples(day, part, zone);
        events.insert(events.end(), part.events.begin(), part.events.end());
    }
    // The event list joins the events of all of the day's parts.
    day.list = BuildEventList(std::move(events), false, language);
    for (size_t k = 0; k < WindowLengths.size(); ++k)
        day.windows[k] = MakeWindows(day.minutes, WindowLengths[k]);
    CountMinutes(day);
    CountEvents(day, input, zone);
    return day;
}

} // namespace lmt::client
