#pragma once

#include <core/Report.h>

#include <QByteArray>
#include <QLocale>

namespace lmt::client {

// The evidence report as a PDF (A4 landscape): a cover page with the owner,
// the limiter, the period, the limits in force per weekday and slot, the
// summary of the range and how its figures are made; then one page per logged
// day with its chart, its figures and its events. The title, the serial number
// and the period head every page, the page number foots it. Texts in the
// report's language, dates and numbers in `locale`. Needs a QApplication for
// the charts.
QByteArray ReportPdf(const Report& report, const QLocale& locale);

} // namespace lmt::client
