#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace lmt {
class Clock;
}

// The limiter's clock and the dates the tool writes are local time: UTC moved
// by the zone's offset, daylight saving included when it is in force.
namespace lmt::config {

QDateTime LocalFromUtc(const QDateTime& utc, const QTimeZone& zone);
// Now, in the computer's time zone.
QDateTime LocalNow(const Clock& clock);
// Today in UTC: the defaults of the image and the replacement of invalid dates.
QDate TodayUtc(const Clock& clock);

} // namespace lmt::config
