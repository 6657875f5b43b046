#include <core/LocalTime.h>

#include <Clock.h>

namespace lmt::config {

QDateTime LocalFromUtc(const QDateTime& utc, const QTimeZone& zone) {
    // date() and time() of the result are the zone's wall clock: UTC plus the
    // standard offset, plus the daylight offset while daylight time is in force.
    return utc.toTimeZone(zone);
}

QDateTime LocalNow(const Clock& clock) {
    return LocalFromUtc(clock.Now(), QTimeZone::systemTimeZone());
}

QDate TodayUtc(const Clock& clock) {
    return clock.Now().toUTC().date();
}

} // namespace lmt::config
