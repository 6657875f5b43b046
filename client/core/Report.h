#pragma once

#include <core/DeviceInfo.h>
#include <core/OwnerInformation.h>
#include <core/ReportDay.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lmt::client {

// The evidence report of a range of logged days: the limiter, its owner, the
// days laid out minute by minute (ReportDay) and the figures of the range.
// Built from what the loader read; its files (PDF, CSV, checksums) are made
// from it alone.

struct ReportDevice {
    std::optional<uint32_t> serial;
    std::optional<FirmwareVersion> firmware;
    std::optional<std::array<uint8_t, 3>> graduation; // year - 2000, month, day as stored
    std::optional<OwnerFields> owner;
};

struct ReportInput {
    QDate from, to;
    ReportDevice device;
    std::vector<DayInput> days; // the logged days of the range, in date order
    QDateTime exportedAt;       // the computer's local time of the export
};

// A place in the report: a minute or a window of one of its days.
struct ReportPlace {
    int day = -1;
    int index = -1;
    bool Valid() const { return day >= 0 && index >= 0; }
};

struct RangeFigures {
    int calendarDays = 0;
    int loggedDays = 0;
    int minutes = 0; // of the calendar days, logged or not
    int logged = 0;
    int overMinutes = 0;
    int windowsOver = 0;
    int longestRun = 0; // runs go on over midnight when the next minute is logged too
    ReportPlace longestRunFirst;
    ReportPlace highest; // the complete 15-minute window with the highest LAeq
    int sanctions = 0;
    qint64 sanctionSeconds = 0;
    int coverOpenings = 0;
    int powerUps = 0;
    int errors = 0;
    int illegal = 0;
    int NotLogged() const { return minutes - logged; }
};

struct Report {
    QDate from, to;
    ReportDevice device;
    QDateTime exportedAt;
    QTimeZone zone;
    int language = 0;
    std::vector<ReportDay> days; // the logged days, in date order
    std::vector<QDate> unlogged; // days of the range without a log
    RangeFigures figures;

    const LevelWindow* Highest() const;
};

Report BuildReport(const ReportInput& input, const QTimeZone& zone, int language);

// lmt9-SERIAL-FROM-TO with ISO dates (SERIAL "unknown" when it was not read).
QString DefaultReportName(std::optional<uint32_t> serial, const QDate& from, const QDate& to);
// A name the user gives: a plain file name of 1 to 100 characters without a
// folder, control characters or characters file systems refuse.
bool ValidReportName(const QString& name);

// The time of export as the manifest and the report write it: ISO 8601 with
// the UTC offset.
QString ExportTimeText(const QDateTime& exportedAt);

} // namespace lmt::client
