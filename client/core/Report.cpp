/*
 * Assembles the evidence report of a range. Each logged day is laid out by BuildReportDay, then
 * the range's figures are summed over those days, and calendar days without a log add their real
 * length to the minutes, so NotLogged counts them as well. Also holds the default and user-given
 * export names and the text of the export time.
 */
#include <core/Report.h>

#include <algorithm>

namespace lmt::client {

namespace {

// The day's first instant and the next day's, as BuildReportDay lays them.
std::pair<QDateTime, QDateTime> DayBounds(const QDate& date, const QTimeZone& zone) {
    // The first instant of a date; when midnight was skipped there is none, and the wall midnight
    // is read on the offset of the day before, so it lands just after the jump.
    auto first = [&](const QDate& d) {
        const auto instants = WallInstants(d, QTime(0, 0), zone);
        if (!instants.empty())
            return instants.front();
        const QDateTime wall(d, QTime(0, 0), Qt::UTC);
        return wall.addSecs(-zone.offsetFromUtc(wall.addDays(-1)));
    };
    return {first(date), first(date.addDays(1))};
}

void AddUp(RangeFigures& r, const DayFigures& f) {
    r.logged += f.logged;
    r.overMinutes += f.overMinutes;
    r.windowsOver += f.windowsOver;
    r.sanctions += f.sanctions;
    r.sanctionSeconds += f.sanctionSeconds;
    r.coverOpenings += f.coverOpenings;
    r.powerUps += f.powerUps;
    r.errors += f.errors;
    r.illegal += f.illegal;
}

} // namespace

const LevelWindow* Report::Highest() const {
    // Null until BuildReport has found a complete 15-minute window; the place indexes a day and
    // that day's 15-minute windows.
    if (!figures.highest.Valid())
        return nullptr;
    return &days[size_t(figures.highest.day)].Windows(
        EvidenceWindow)[size_t(figures.highest.index)];
}

Report BuildReport(const ReportInput& input, const QTimeZone& zone, int language) {
    Report report;
    report.from = input.from;
    report.to = input.to;
    report.device = input.device;
    report.exportedAt = input.exportedAt;
    report.zone = zone;
    report.language = language;
    for (const DayInput& d : input.days)
        report.days.push_back(BuildReportDay(d, zone, language));

    RangeFigures& r = report.figures;
    size_t next = 0;
    // Walks every calendar date of the range; because report.days is in date order, one index
    // `next` matches each logged day as its date comes up.
    for (QDate d = input.from; d.isValid() && d <= input.to; d = d.addDays(1)) {
        ++r.calendarDays;
        if (next < report.days.size() && report.days[next].date == d) {
            ++next;
            continue;
        }
        report.unlogged.push_back(d);
        const auto [begin, end] = DayBounds(d, zone);
        // An unlogged day adds its real length, 1380 minutes on a 23-hour day, so the range's
        // minutes stay true across clock changes.
        r.minutes += int(begin.secsTo(end) / 60);
    }
    r.loggedDays = int(report.days.size());

    // A run above the limit goes on over midnight when the minutes follow on.
    int run = 0;
    ReportPlace runFirst;
    QDateTime expected;
    for (int di = 0; di < int(report.days.size()); ++di) {
        const ReportDay& day = report.days[size_t(di)];
        r.minutes += day.figures.minutes;
        AddUp(r, day.figures);
        for (int k = 0; k < int(day.minutes.size()); ++k) {
            const ReportMinute& m = day.minutes[size_t(k)];
            // A run ends at a minute not above the limit, or when an over minute does not start 60
            // s after the previous one; so 23:59 over followed by the next logged day's first
            // minute over carries on, while a day missing between them breaks it.
            if (!m.Over() || (run > 0 && m.start != expected)) {
                run = 0;
            }
            if (m.Over()) {
                if (run == 0)
                    runFirst = {di, k};
                ++run;
                expected = m.start.addSecs(60);
                if (run > r.longestRun) {
                    r.longestRun = run;
                    r.longestRunFirst = runFirst;
                }
            }
        }
        // The day's highest indexes its 15-minute windows; the strict comparison keeps the earlier
        // day when two levels are equal.
        if (day.figures.highest >= 0) {
            const double laeq = day.Windows(EvidenceWindow)[size_t(day.figures.highest)].laeq;
            if (!r.highest.Valid() || laeq > report.Highest()->laeq)
                r.highest = {di, day.figures.highest};
        }
    }
    return report;
}

QString DefaultReportName(std::optional<uint32_t> serial, const QDate& from, const QDate& to) {
    const QString iso = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("lmt9-%1-%2-%3")
        .arg(serial ? QString::number(*serial) : QStringLiteral("unknown"), from.toString(iso),
             to.toString(iso));
}

// Besides "." and "..", names starting with '-' are refused, and so is any control character below
// 0x20 or DEL.
bool ValidReportName(const QString& name) {
    if (name.isEmpty() || name.size() > 100 || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.startsWith(QLatin1Char('-')))
        return false;
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c);
    });
}

QString ExportTimeText(const QDateTime& exportedAt) {
    // Converting to a fixed offset equal to its own keeps the instant and the clock time, and
    // makes the ISO text carry the offset.
    return exportedAt.toOffsetFromUtc(exportedAt.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace lmt::client
