#pragma once

#include <core/Report.h>

#include <QLocale>
#include <QString>

namespace lmt::client {

// The texts of the report's PDF pages as the rich text QTextDocument lays out:
// the cover and the figures and events of one day. Pure functions; the PDF
// composer draws them around the charts.

struct ReportHtmlStyle {
    double basePoint = 8; // body text; headings and tables follow from it
};

// The cover: title, limiter, owner, period, limits per weekday and slot, the
// summary of the range, how the figures are made.
QString ReportCoverHtml(const Report& report, const QLocale& locale,
                        const ReportHtmlStyle& style = {});

// Below a day's chart: its figures, and beside them its events in `pairs`
// columns of time and text, filled down one column after the other. The
// events are the lines [first, first + count) of the day's list (count -1:
// to its end), so that a day with more than its page holds goes on over
// further pages in its order.
QString ReportDayFiguresHtml(const Report& report, int dayIndex, const QLocale& locale,
                             const ReportHtmlStyle& style = {});
QString ReportDayEventsHtml(const Report& report, int dayIndex, const QLocale& locale, int pairs,
                            int first = 0, int count = -1, const ReportHtmlStyle& style = {});

// The header line of every page: title, serial number, period.
QString ReportHeaderLeft(const Report& report);
QString ReportHeaderRight(const Report& report);

// "2 h 05 min", "45 min".
QString DurationText(int minutes);

} // namespace lmt::client
