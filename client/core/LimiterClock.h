#pragma once

#include <QByteArrayView>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <optional>

namespace lmt::client {

// The limiter's clock runs on standard (winter) time; its registers are BCD:
// seconds, minutes, hours, weekday (1 = Sunday), day, month, year - 2000,
// then a control byte. Times here are wall times without a zone (their
// QDateTime is in UTC only so that adding an hour is plain arithmetic).

// The time the first seven registers hold; nothing when they form no date
// and time.
std::optional<QDateTime> DecodeClockRegisters(QByteArrayView registers);

// What the clock dialog shows: one hour on while the limiter says daylight
// saving is active, carrying into the date.
QDateTime ShownLimiterTime(const QDateTime& limiterTime, bool daylightSaving);

// The computer's local time on standard time: one hour back while its time
// zone is on daylight saving (00:30 summer time is 23:30 of the day before).
QDateTime StandardTimeOf(const QDateTime& localTime);

// The eight bytes that set the clock to a standard time: the registers in
// BCD, the weekday of that date, and the control byte 0.
std::array<uint8_t, 8> ClockRegisterBytes(const QDateTime& standardTime);

// How many seconds the limiter's clock is ahead of the computer's (negative:
// behind), both on standard time.
qint64 ClockOffsetSeconds(const QDateTime& limiterTime, const QDateTime& localTime);

} // namespace lmt::client
