/*
 * Converts between the limiter's BCD clock registers and zone-less wall times. It also shifts
 * times by the one-hour daylight-saving step in either direction, so the limiter's standard-time
 * clock can be shown, set and compared with the computer's local clock.
 */
#include <core/LimiterClock.h>

#include <Conversions.h>

namespace lmt::client {

namespace {
uint8_t Bcd(int value) {
    return ByteToDallasFormat(uint8_t(value));
}

QDateTime Wall(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}
} // namespace

std::optional<QDateTime> DecodeClockRegisters(QByteArrayView r) {
    if (r.size() < 7)
        return std::nullopt;
    // The weekday register, index 3, is never read; the date comes from day, month and year alone.
    auto value = [&](int i) { return int(DallasFormatToByte(uint8_t(r[i]))); };
    const QDate date(2000 + value(6), value(5), value(4));
    const QTime time(value(2), value(1), value(0));
    // A month of 13 or an hour of 25 makes an invalid QDate or QTime, and thus no time.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return Wall(date, time);
}

QDateTime ShownLimiterTime(const QDateTime& limiterTime, bool daylightSaving) {
    return daylightSaving ? limiterTime.addSecs(3600) : limiterTime;
}

QDateTime StandardTimeOf(const QDateTime& localTime) {
    // The faces of the clock, not the moment: in the hour after the spring
    // step 03:30 summer time is 02:30 winter time.
    const QDateTime wall = Wall(localTime.date(), localTime.time());
    return localTime.isDaylightTime() ? wall.addSecs(-3600) : wall;
}

std::array<uint8_t, 8> ClockRegisterBytes(const QDateTime& t) {
    const QDate d = t.date();
    const QTime time = t.time();
    // Qt counts Monday 1 to Sunday 7; the limiter Sunday 1 to Saturday 7.
    const int weekday = d.dayOfWeek() % 7 + 1;
    return {Bcd(time.second()),
            Bcd(time.minute()),
            Bcd(time.hour()),
            Bcd(weekday),
            Bcd(d.day()),
            Bcd(d.month()),
            Bcd((d.year() - 2000) % 100),
            0};
}

qint64 ClockOffsetSeconds(const QDateTime& limiterTime, const QDateTime& localTime) {
    // Rebuilt from date and time, so both sides are UTC wall times; a limiter ten seconds fast
    // gives +10.
    const QDateTime limiter = Wall(limiterTime.date(), limiterTime.time());
    return StandardTimeOf(localTime).secsTo(limiter);
}

} // namespace lmt::client
