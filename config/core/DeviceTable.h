#pragma once

#include <core/ConfigImage.h>
#include <core/Protocol.h>

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <array>
#include <cstdint>

// The limiter's 183-byte table (slots Monday first, then 20 bypass periods of
// six two-digit numbers) and the write commands built from the image.
namespace lmt::config {

using DeviceTable = std::array<std::uint8_t, DeviceTableSize>;
// Bytes of one day in the table: attenuation, hour and minute of three slots.
constexpr int TableDayBytes = 9;

// The limiter's clock as its date reply gives it; kept, shown nowhere.
struct DeviceClock {
    int Weekday = 0;
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// Image index (0 Sunday .. 6 Saturday) of the limiter's day d (1 Monday .. 7 Sunday).
inline int ImageDayOfLimiterDay(int d) {
    return d % 7;
}

// Two-digit year of the DST base year and of today's date and the clock in
// the write commands: 1993..1999 as year - 1900, otherwise (year - 2000) mod 256.
int CommandYear(int year);
// Two-digit year of a bypass date: year - 1900 before 2000, year mod 1000 after.
int BypassCommandYear(int year);
// A bypass year as the table gives it: 97 and above is 19xx, below 2000 + value.
int BypassYearFromTable(int value);

// The byte of one DST rule: start x 16 + end - 3 when enabled, 0 otherwise.
// A start month above 9 is first set to 9, in the rule too.
std::uint8_t DstRuleByte(DstRule& rule);

// Fills the slot and bypass tables of the image from the limiter's table.
// Invalid bypass dates give a disabled period from today to tomorrow (UTC).
// A start the image cannot hold as given (a minute over 59, or a time past
// the quarter hours a byte counts) becomes 255: out of range still, never a
// time of day it was not.
void ApplyDeviceTable(ConfigImage& image, const DeviceTable& table, const QDate& todayUtc);

// The time slots of the limiter's table whose values are out of range, one
// text each naming the day, slot, field and value (SlotValueFault), Monday
// first; empty when the table holds none.
QStringList DeviceTableFaults(const DeviceTable& table);

// ":WT" + 476 payload characters + checksum. `localToday` is today's local
// date. DST start months above 9 are corrected in the image. The result is
// 481 characters unless the image holds a number that does not fit in two
// digits (CommandFits() tells).
QByteArray BuildWriteTable(ConfigImage& image, const QDate& localToday);
// ":WD" + ISO weekday digit + year, month, day, hour, minute, second + checksum.
QByteArray BuildWriteDate(const QDateTime& localNow);

// True when `command` has the fixed length of its kind, so no number of the
// image overflowed its two digits.
bool CommandFits(const QByteArray& command);

} // namespace lmt::config
