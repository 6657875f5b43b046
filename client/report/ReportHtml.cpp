/*
 * Renders a report as HTML pieces. The cover holds the limiter, the owner, the weekday limits, a
 * day-by-day summary and notes on the method. Each day then gets its figures and its event list,
 * split into pairs of columns. The private Html struct bundles the report, the locale and the
 * style. Its helpers format levels, counts, durations and table parts, so every piece uses the
 * same point sizes scaled from style.basePoint and the same colours. Text from the report and the
 * translations is escaped with toHtmlEscaped where it enters markup; helpers that take a value
 * take it as HTML already. DurationText and the two header texts serve callers outside this file.
 */
#include <report/ReportHtml.h>

#include <core/EventLog.h>
#include <core/ReportTexts.h>

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace lmt::client {

namespace R = txt::report;

namespace {

// Shared colours: grey for secondary text, the rule colour for table borders, and fills for
// heading rows and the totals row.
const QString Grey = QStringLiteral("#5a5a5a");
const QString Rule = QStringLiteral("#b8b8b8");
const QString HeadFill = QStringLiteral("#e8edf3");
const QString TotalFill = QStringLiteral("#e3e7ec");

QString Esc(const QString& s) {
    return s.toHtmlEscaped();
}

// Every other row of a long table lightly shaded, for the eye to follow it.
QString Stripe(int row) {
    // Odd rows get the shading; row 0 stays plain.
    return row % 2 ? QStringLiteral(" bgcolor=\"#f2f4f7\"") : QString();
}

// The page header shows ISO dates whatever the locale.
QString Iso(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

struct Html {
    const Report& report;
    const QLocale& locale;
    ReportHtmlStyle style;

    // Texts follow the report's language, while numbers and dates follow the given locale; the two
    // can differ.
    QString Tr(const LanguageEntry& e) const { return SetLanguage(e, report.language); }
    // Point sizes are multiples of basePoint with one decimal: basePoint 9 and factor 1.3 give
    // "11.7".
    QString Pt(double factor) const { return QString::number(style.basePoint * factor, 'f', 1); }
    // Levels always have one decimal in the locale's form, e.g. 85.26 becomes "85,3" in a German
    // locale.
    QString Level(double dba) const { return locale.toString(dba, 'f', 1); }
    QString Number(qint64 n) const { return locale.toString(n); }

    QString Heading(const QString& text) const {
        return QStringLiteral("<p style=\"font-size:%1pt; font-weight:bold; color:#1f3f6f; "
                              "margin-top:%2pt; margin-bottom:3pt\">%3</p>")
            .arg(Pt(1.3), Pt(1.4), Esc(text));
    }
    // The width defaults to the full page, and the font is slightly below the base size.
    QString TableStart(const QString& width = QStringLiteral("100%")) const {
        return QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"2.5\" "
                              "border=\"0\" style=\"border-collapse:collapse; "
                              "border-color:%2; font-size:%3pt\">")
            .arg(width, Rule, Pt(0.95));
    }
    // aligns may be shorter than cells; a missing entry means left.
    QString HeadRow(const QStringList& cells, const QStringList& aligns = {}) const {
        QString row = QStringLiteral("<thead><tr>");
        for (int i = 0; i < cells.size(); ++i)
            row += QStringLiteral("<td bgcolor=\"%1\" align=\"%2\"><b>%3</b></td>")
                       .arg(HeadFill, aligns.value(i, QStringLiteral("left")), Esc(cells[i]));
        return row + QStringLiteral("</tr></thead>");
    }
    // Cell does not escape its text, so callers pass escaped text or built HTML. extra goes into
    // the tag as it is, with its leading space, e.g. a bgcolor attribute.
    static QString Cell(const QString& text, const QString& align = QStringLiteral("left"),
                        const QString& extra = {}) {
        return QStringLiteral("<td align=\"%1\"%2>%3</td>").arg(align, extra, text);
    }
    // Two cells taking 49% together, so two key and value pairs can sit side by side in one
    // four-column row.
    QString KeyCells(const QString& key, const QString& value) const {
        return QStringLiteral(
                   "<td width=\"17%\" style=\"color:%1\">%2</td><td width=\"32%\">%3</td>")
            .arg(Grey, Esc(key), value);
    }
    // A full row of a two-column table; the value is HTML already.
    QString KeyValue(const QString& key, const QString& value) const {
        return QStringLiteral("<tr><td width=\"42%\" style=\"color:%1\">%2</td><td>%3</td></tr>")
            .arg(Grey, Esc(key), value);
    }

    static QString Span(const LevelWindow& w) {
        // The window's wall-clock ends are shown, so a window across a clock change shows the
        // clock's own times.
        return ClockText(w.startWall) + QStringLiteral("–") + ClockText(w.endWall);
    }
    // window is an index into the day's evidence windows; a negative one means none and prints a
    // dash.
    QString HighestText(const ReportDay& day, int window, bool withDate) const {
        if (window < 0)
            return QStringLiteral("–");
        const LevelWindow& w = day.Windows(EvidenceWindow)[size_t(window)];
        QString when = Span(w);
        if (withDate)
            when = locale.toString(day.date, QStringLiteral("d MMM")) + QLatin1Char(' ') + when;
        return QStringLiteral("<b>%1</b> <span style=\"color:%2\">(%3)</span>")
            .arg(Level(w.laeq), Grey, Esc(when));
    }
    // A zero run or no day gives "0"; otherwise the duration, then the From text with the run's
    // first time in grey.
    QString RunText(int run, const ReportDay* day, int first, bool withDate) const {
        if (run == 0 || !day)
            return QStringLiteral("0");
        QString when = Tr(R::From).arg(day->TimeText(first));
        if (withDate)
            when = Tr(R::From).arg(locale.toString(day->date, QStringLiteral("d MMM")) +
                                   QLatin1Char(' ') + day->TimeText(first));
        return Esc(DurationText(run)) +
               QStringLiteral(" <span style=\"color:%1\">(%2)</span>").arg(Grey, Esc(when));
    }
    QString SanctionText(int count, qint64 seconds) const {
        if (count == 0)
            return QStringLiteral("0");
        // The count comes first, then the total time: 125 seconds give "2 min 5 s", 45 give "45
        // s".
        const qint64 m = seconds / 60, s = seconds % 60;
        const QString total =
            m > 0 ? QStringLiteral("%1 min %2 s").arg(m).arg(s) : QStringLiteral("%1 s").arg(s);
        return QStringLiteral("%1 <span style=\"color:%2\">(%3)</span>")
            .arg(Number(count), Grey, total);
    }
    QString OverText(int over) const {
        // A count above zero is bold dark red; zero stays plain.
        return over > 0 ? QStringLiteral("<b><span style=\"color:#b00000\">%1</span></b>")
                              .arg(Number(over))
                        : Number(over);
    }
};

QString LimitsTable(const Html& h) {
    const Report& r = h.report;
    // The limits of each weekday of the period, as read with its samples; the
    // weekdays across, the slots down.
    std::map<int, const DayLimits*> byWeekday; // 1 Monday .. 7 Sunday
    for (const ReportDay& d : r.days)
        if (d.limitsKnown && !byWeekday.count(d.date.dayOfWeek()))
            byWeekday[d.date.dayOfWeek()] = &d.limits;
    std::vector<int> weekdays;
    const int first = int(h.locale.firstDayOfWeek());
    for (int i = 0; i < 7; ++i)
        weekdays.push_back((first - 1 + i) % 7 + 1);
    QStringList head{QString()};
    for (int w : weekdays)
        head << h.locale.dayName(w, QLocale::LongFormat);
    QString html = h.TableStart();
    html += h.HeadRow(head);
    bool missing = false;
    // Row 0 holds the level before the first slot and rows 1 to 3 the slots; each level is the
    // threshold less the attenuation that applies.
    for (int row = 0; row < 4; ++row) {
        html +=
            QStringLiteral("<tr>") +
            Html::Cell(Esc(row == 0 ? h.Tr(R::BeforeSlot1) : h.Tr(R::SlotN).arg(row)), {},
                       QStringLiteral(" width=\"12%\" style=\"color:%1\"").arg(Grey) + Stripe(row));
        for (int w : weekdays) {
            const auto it = byWeekday.find(w);
            if (it == byWeekday.end()) {
                // A weekday without limits in the period gets a dash, and a note under the table
                // explains it.
                missing = true;
                html += Html::Cell(QStringLiteral("–"), {}, Stripe(row));
                continue;
            }
            const DayLimits& l = *it->second;
            if (row == 0) {
                // The first row uses previousAttenuation instead of one of the slots' own values.
                html +=
                    Html::Cell(QStringLiteral("<b>%1</b>").arg(l.threshold - l.previousAttenuation),
                               {}, Stripe(row));
                continue;
            }
            const size_t k = size_t(row - 1);
            html += Html::Cell(
                h.Tr(R::FromTime)
                    .arg(Esc(ClockText(l.slotStart[k])),
                         QStringLiteral("<b>%1</b>").arg(l.threshold - l.attenuation[k])),
                {}, Stripe(row));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    if (missing)
        html += QStringLiteral("<p style=\"color:%1; font-size:%2pt; margin-top:1pt\">– %3</p>")
                    .arg(Grey, h.Pt(0.9), Esc(h.Tr(R::NotInPeriod)));
    return html;
}

QString SummaryTable(const Html& h) {
    const Report& r = h.report;
    // Date, then ten figures: widths so that no heading breaks inside a word.
    const QStringList widths{"11%", "7%", "8%", "14%", "9%", "9%", "12%", "8%", "8%", "7%", "7%"};
    const QStringList heads{h.Tr(R::Date),        h.Tr(R::Logged),      h.Tr(R::NotLogged),
                            h.Tr(R::HighestLaeq), h.Tr(R::WindowsOver), h.Tr(R::MinutesOver),
                            h.Tr(R::LongestRun),  h.Tr(R::Sanctions),   h.Tr(R::CoverOpenings),
                            h.Tr(R::PowerUps),    h.Tr(R::Errors)};
    QString html = h.TableStart() + QStringLiteral("<thead><tr>");
    for (int i = 0; i < heads.size(); ++i)
        html += QStringLiteral("<td width=\"%1\" bgcolor=\"%2\" align=\"%3\"><b>%4</b></td>")
                    .arg(widths[i], HeadFill,
                         i == 0 ? QStringLiteral("left") : QStringLiteral("right"), Esc(heads[i]));
    html += QStringLiteral("</tr></thead>");
    auto row = [](const QStringList& cells, const QString& extra) {
        QString tr = QStringLiteral("<tr>");
        for (int i = 0; i < cells.size(); ++i)
            tr += Html::Cell(cells[i], i == 0 ? QStringLiteral("left") : QStringLiteral("right"),
                             extra);
        return tr + QStringLiteral("</tr>");
    };
    size_t next = 0;
    int line = 0;
    // d walks every calendar day of the period while next walks r.days, which are expected in date
    // order and inside the period. A day without a record gets a NoLog line across the ten figure
    // columns.
    for (QDate d = r.from; d.isValid() && d <= r.to; d = d.addDays(1), ++line) {
        const QString date = Esc(h.locale.toString(d, QStringLiteral("ddd d MMM yyyy")));
        const QString stripe = Stripe(line);
        // next >= size covers days after the last record.
        if (next >= r.days.size() || r.days[next].date != d) {
            html += QStringLiteral("<tr>") + Html::Cell(date, QStringLiteral("left"), stripe) +
                    QStringLiteral("<td colspan=\"10\" style=\"color:%1\"%2>%3</td></tr>")
                        .arg(Grey, stripe, Esc(h.Tr(R::NoLog)));
            continue;
        }
        const ReportDay& day = r.days[next++];
        const DayFigures& f = day.figures;
        html +=
            row({date, Esc(DurationText(f.logged)), Esc(DurationText(f.NotLogged())),
                 h.HighestText(day, f.highest, false), h.OverText(f.windowsOver),
                 h.OverText(f.overMinutes), h.RunText(f.longestRun, &day, f.longestRunFirst, false),
                 h.SanctionText(f.sanctions, f.sanctionSeconds), h.Number(f.coverOpenings),
                 h.Number(f.powerUps), h.Number(f.errors)},
                stripe);
    }
    const RangeFigures& t = r.figures;
    // The range's highest window and longest run point at a day index and a position on that day.
    // An invalid one leaves the pointer null, and the cell shows a dash or zero.
    const ReportDay* highestDay = t.highest.Valid() ? &r.days[size_t(t.highest.day)] : nullptr;
    const ReportDay* runDay =
        t.longestRunFirst.Valid() ? &r.days[size_t(t.longestRunFirst.day)] : nullptr;
    // The totals row's highest window and longest run carry their date, since they can lie on any
    // day.
    html +=
        row({QStringLiteral("<b>%1</b>").arg(Esc(h.Tr(R::Total))),
             QStringLiteral("<b>%1</b>").arg(Esc(DurationText(t.logged))),
             Esc(DurationText(t.NotLogged())),
             highestDay ? h.HighestText(*highestDay, t.highest.index, true) : QStringLiteral("–"),
             h.OverText(t.windowsOver), h.OverText(t.overMinutes),
             h.RunText(t.longestRun, runDay, t.longestRunFirst.index, true),
             h.SanctionText(t.sanctions, t.sanctionSeconds), h.Number(t.coverOpenings),
             h.Number(t.powerUps), h.Number(t.errors)},
            QStringLiteral(" bgcolor=\"%1\"").arg(TotalFill));
    return html + QStringLiteral("</table>");
}

QString DayFiguresTable(const Html& h, const ReportDay& day) {
    const DayFigures& f = day.figures;
    QString html = h.TableStart();
    html += h.KeyValue(h.Tr(R::Logged), Esc(DurationText(f.logged)));
    html += h.KeyValue(h.Tr(R::NotLogged), Esc(DurationText(f.NotLogged())));
    html += h.KeyValue(h.Tr(R::HighestLaeq), h.HighestText(day, f.highest, false));
    // Counts the complete evidence windows so that windows over reads as over / complete, e.g. "3
    // / 96".
    int complete = 0;
    for (const LevelWindow& w : day.Windows(EvidenceWindow))
        complete += w.complete ? 1 : 0;
    html += h.KeyValue(h.Tr(R::WindowsOver),
                       h.OverText(f.windowsOver) + QStringLiteral(" / ") + h.Number(complete));
    html += h.KeyValue(h.Tr(R::MinutesOver), h.OverText(f.overMinutes));
    html +=
        h.KeyValue(h.Tr(R::LongestRun), h.RunText(f.longestRun, &day, f.longestRunFirst, false));
    html += h.KeyValue(h.Tr(R::Sanctions), h.SanctionText(f.sanctions, f.sanctionSeconds));
    html += h.KeyValue(h.Tr(R::CoverOpenings), h.Number(f.coverOpenings));
    html += h.KeyValue(h.Tr(R::PowerUps), h.Number(f.powerUps));
    html += h.KeyValue(h.Tr(R::Errors), h.Number(f.errors));
    // The illegal-records row appears only when there are some.
    if (f.illegal > 0)
        html += h.KeyValue(h.Tr(R::IllegalRecords), h.Number(f.illegal));
    html += QStringLiteral("</table>");
    QString notes;
    // A day whose length is not 1440 minutes gets a note with its actual length.
    if (f.minutes != 24 * 60)
        notes += QStringLiteral("<p>%1</p>").arg(Esc(h.Tr(R::ClockChange).arg(f.minutes)));
    if (f.outside > 0)
        notes += QStringLiteral("<p>%1</p>").arg(Esc(h.Tr(R::Outside).arg(f.outside)));
    if (f.overlapping > 0)
        notes += QStringLiteral("<p>%1</p>").arg(Esc(h.Tr(R::Overlapping).arg(f.overlapping)));
    if (!notes.isEmpty())
        html += QStringLiteral("<div style=\"color:%1; font-size:%2pt\">%3</div>")
                    .arg(Grey, h.Pt(0.9), notes);
    return html;
}

// Maps the event list's line colours to HTML colours; Black and any value outside the cases give
// black.
QString Colour(LineColour c) {
    switch (c) {
    case LineColour::Blue:
        return QStringLiteral("#1030c0");
    case LineColour::Red:
        return QStringLiteral("#c00000");
    case LineColour::Fuchsia:
        return QStringLiteral("#b000b0");
    case LineColour::Black:
        break;
    }
    return QStringLiteral("#000000");
}

// The event list's lines as time and text: a line without a time (the error
// code under an error) follows its event.
QString EventsTable(const Html& h, const ReportDay& day, int pairs, int first, int count) {
    // Matches a leading h:mm or hh:mm with optional seconds, then a space and the text; being
    // static, it is compiled once.
    static const QRegularExpression timed(QStringLiteral("^(\\d{1,2}:\\d{2}(?::\\d{2})?) (.*)$"));
    struct Row {
        QString time, text, colour;
        bool bold;
    };
    std::vector<Row> rows;
    const int lines = int(day.list.lines.size());
    first = std::clamp(first, 0, lines);
    const int end = count < 0 ? lines : std::min(lines, first + count);
    for (int i = first; i < end; ++i) {
        const EventLine& l = day.list.lines[size_t(i)];
        const auto m = timed.match(l.text);
        // Times as hh:mm like everywhere else in the report.
        const QString time = m.captured(1).rightJustified(
            m.captured(1).indexOf(':') == 1 ? m.captured(1).size() + 1 : m.captured(1).size(),
            QLatin1Char('0'));
        // A line without a leading time keeps its whole text and an empty time cell.
        rows.push_back(m.hasMatch() ? Row{time, m.captured(2), Colour(l.colour), l.bold}
                                    : Row{QString(), l.text, Colour(l.colour), l.bold});
    }
    if (rows.empty())
        return QStringLiteral("<p style=\"color:%1\">%2</p>").arg(Grey, Esc(h.Tr(R::NoEvents)));
    // There is at least one pair, and the rows fill each column down; perColumn is rounded up, so
    // 7 rows in 3 pairs give 3 per column, and the last column holds one.
    pairs = std::max(1, pairs);
    const int perColumn = int((rows.size() + size_t(pairs) - 1) / size_t(pairs));
    // Each pair of columns: the time wide enough for h:mm:ss, the rest for the text.
    const double share = 100.0 / pairs;
    // Three pairs give 33.3% per pair, split as 8.7% for the time and 24.7% for the text.
    const QString timeWidth = QString::number(share * 0.26, 'f', 1) + QLatin1Char('%');
    const QString textWidth = QString::number(share * 0.74, 'f', 1) + QLatin1Char('%');
    QString html = h.TableStart();
    html += QStringLiteral("<thead><tr>");
    for (int p = 0; p < pairs; ++p)
        html +=
            QStringLiteral("<td width=\"%1\" bgcolor=\"%2\"><b>%3</b></td>"
                           "<td width=\"%4\" bgcolor=\"%2\"><b>%5</b></td>")
                .arg(timeWidth, HeadFill, Esc(h.Tr(R::AxisTime)), textWidth, Esc(h.Tr(R::Event)));
    html += QStringLiteral("</tr></thead>");
    for (int r = 0; r < perColumn; ++r) {
        html += QStringLiteral("<tr>");
        for (int p = 0; p < pairs; ++p) {
            // Rows go column by column: pair p at row r holds row p * perColumn + r. Past the end,
            // empty shaded cells keep the grid whole.
            const size_t k = size_t(p * perColumn + r);
            const QString stripe = Stripe(r);
            if (k >= rows.size()) {
                html += QStringLiteral("<td%1></td><td%1></td>").arg(stripe);
                continue;
            }
            const Row& row = rows[k];
            const QString text =
                row.bold ? QStringLiteral("<b>%1</b>").arg(Esc(row.text)) : Esc(row.text);
            // The time is grey and the text takes its line's colour; the stripe goes on both
            // cells.
            html += QStringLiteral("<td style=\"color:%1\"%5>%2</td>"
                                   "<td style=\"color:%3\"%5>%4</td>")
                        .arg(Grey, Esc(row.time), row.colour, text, stripe);
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace

QString DurationText(int minutes) {
    // Under an hour only minutes show; otherwise the minutes are padded to two digits, so 125
    // gives "2 h 05 min".
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min")
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString ReportHeaderLeft(const Report& report) {
    // A missing serial shows the Unknown text in the report's language.
    const QString serial = report.device.serial ? QString::number(*report.device.serial)
                                                : SetLanguage(R::Unknown, report.language);
    return SetLanguage(R::Title, report.language) + QStringLiteral(" · LMT9 ") +
           SetLanguage(R::Serial, report.language).toLower() + QLatin1Char(' ') + serial;
}

QString ReportHeaderRight(const Report& report) {
    return SetLanguage(R::Period, report.language) + QStringLiteral(": ") + Iso(report.from) +
           QStringLiteral(" – ") + Iso(report.to);
}

QString ReportCoverHtml(const Report& report, const QLocale& locale, const ReportHtmlStyle& style) {
    const Html h{report, locale, style};
    const ReportDevice& dev = report.device;
    QString html = QStringLiteral("<html><body style=\"font-size:%1pt\">").arg(h.Pt(1));
    html +=
        QStringLiteral("<p style=\"font-size:%1pt; font-weight:bold; margin-bottom:2pt\">%2</p>")
            .arg(h.Pt(2.6), Esc(h.Tr(R::Title)));
    html += QStringLiteral("<p style=\"font-size:%1pt; color:%2; margin-top:0\">%3</p>")
                .arg(h.Pt(1.2), Grey, Esc(h.Tr(R::Subtitle)));

    // The limiter and the period beside the owner.
    const QString unknown =
        QStringLiteral("<span style=\"color:%1\">%2</span>").arg(Grey, Esc(h.Tr(R::Unknown)));
    QStringList limiter;
    limiter << h.KeyCells(h.Tr(R::Serial),
                          dev.serial ? QStringLiteral("<b>%1</b>").arg(*dev.serial) : unknown);
    limiter << h.KeyCells(h.Tr(R::Firmware),
                          dev.firmware ? Esc(FirmwareText(*dev.firmware)) : unknown);
    QString graduation = unknown;
    if (dev.graduation) {
        const auto& g = *dev.graduation;
        // The graduation bytes are the year since 2000, the month and the day. A year byte of 255
        // shows graduation off and is checked before validity; an impossible date shows as
        // unknown.
        const QDate until(2000 + g[0], g[1], g[2]);
        graduation = g[0] == 255       ? Esc(h.Tr(R::GraduationOff))
                     : until.isValid() ? Esc(LongDateText(until, locale))
                                       : unknown;
    }
    limiter << h.KeyCells(h.Tr(R::GraduatedUntil), graduation);
    // The period text's placeholders take, in order, the first day, the last day, the calendar
    // days and the logged days.
    limiter << h.KeyCells(h.Tr(R::Period), QStringLiteral("<b>%1</b>")
                                               .arg(Esc(h.Tr(R::PeriodDays)
                                                            .arg(LongDateText(report.from, locale),
                                                                 LongDateText(report.to, locale))
                                                            .arg(report.figures.calendarDays)
                                                            .arg(report.figures.loggedDays))));
    limiter << h.KeyCells(h.Tr(R::Exported), Esc(ExportTimeText(report.exportedAt)));
    const LanguageEntry* ownerKeys[] = {&R::OwnerName, &R::OwnerAddress, &R::OwnerZip,
                                        &R::OwnerPlace, &R::OwnerTelephone};
    // The limiter beside the owner: one table of four columns.
    QString facts = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2.5\" "
                                   "style=\"font-size:%1pt\"><tr>"
                                   "<td colspan=\"2\" width=\"49%\">%2</td><td width=\"2%\"></td>"
                                   "<td colspan=\"2\" width=\"49%\">%3</td></tr>")
                        .arg(h.Pt(0.95), h.Heading(h.Tr(R::Limiter)), h.Heading(h.Tr(R::Owner)));
    // One row per owner field, with the limiter's facts on the left. limiter and ownerKeys hold
    // five entries each, and the loop reads both by i up to OwnerFieldCount.
    for (int i = 0; i < OwnerFieldCount; ++i)
        facts +=
            QStringLiteral("<tr>%1<td></td>%2</tr>")
                .arg(limiter[i], h.KeyCells(h.Tr(*ownerKeys[i]),
                                            dev.owner ? Esc((*dev.owner)[size_t(i)]) : unknown));
    html += facts + QStringLiteral("</table>");

    html += h.Heading(h.Tr(R::Limits)) + LimitsTable(h);
    html += h.Heading(h.Tr(R::Summary)) + SummaryTable(h);
    html += h.Heading(h.Tr(R::HowMade));
    auto paragraph = [&](const QString& text) {
        return QStringLiteral("<p style=\"margin-top:0; margin-bottom:3pt\">%1</p>").arg(Esc(text));
    };
    // The method notes go in two columns of two paragraphs each; the fourth paragraph names the
    // report's time zone id.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
                           "style=\"font-size:%1pt; color:#303030\"><tr>"
                           "<td width=\"49%\" valign=\"top\">%2%3</td><td width=\"2%\"></td>"
                           "<td width=\"49%\" valign=\"top\">%4%5</td></tr></table>")
                .arg(h.Pt(0.95), paragraph(h.Tr(R::Method1)), paragraph(h.Tr(R::Method2)),
                     paragraph(h.Tr(R::Method3)),
                     paragraph(h.Tr(R::Method4).arg(QString::fromUtf8(report.zone.id()))));
    html += QStringLiteral("</body></html>");
    return html;
}

QString ReportDayFiguresHtml(const Report& report, int dayIndex, const QLocale& locale,
                             const ReportHtmlStyle& style) {
    const Html h{report, locale, style};
    // at() throws std::out_of_range for a bad day index instead of reading past the days.
    const ReportDay& day = report.days.at(size_t(dayIndex));
    return QStringLiteral("<html><body style=\"font-size:%1pt\">%2%3</body></html>")
        .arg(h.Pt(1), h.Heading(h.Tr(R::DayFigures)), DayFiguresTable(h, day));
}

QString ReportDayEventsHtml(const Report& report, int dayIndex, const QLocale& locale, int pairs,
                            int first, int count, const ReportHtmlStyle& style) {
    const Html h{report, locale, style};
    const ReportDay& day = report.days.at(size_t(dayIndex));
    // Same frame as the figures piece: the body at the base size, a heading, then the event table
    // for the chosen slice of lines.
    return QStringLiteral("<html><body style=\"font-size:%1pt\">%2%3</body></html>")
        .arg(h.Pt(1), h.Heading(h.Tr(R::Events)), EventsTable(h, day, pairs, first, count));
}

} // namespace lmt::client
