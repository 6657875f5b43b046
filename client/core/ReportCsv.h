#pragma once

#include <core/Report.h>

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace lmt::client {

// The report's machine-readable files: comma-separated values with a decimal
// point whatever the locale, LF line ends, ISO dates and clock times.

// date,time,average_dba,peak_dba,limit_dba,over_limit: one line per logged
// minute; the levels with one decimal (the limiter logs half decibels).
QByteArray ReportMinutesCsv(const Report& report);

// date,start,end,laeq_dba,logged_minutes,complete,limit_dba,minutes_over_limit:
// one line per 15-minute window with at least one logged minute; the last
// window of a day ends at 24:00.
QByteArray ReportLaeq15Csv(const Report& report);

// The checksum list `sha256sum -c` reads: "HASH  NAME" per file, then comment
// lines with the limiter's serial number, the period and the time of export.
QByteArray ReportManifest(const std::vector<std::pair<QString, QByteArray>>& files,
                          const Report& report);

} // namespace lmt::client
