#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// The one in-memory configuration of an LMT6RX/LMT7RX limiter that the tool
// edits, downloads, uploads and keeps in files.
namespace lmt::config {

constexpr int DayCount = 7; // index 0..6 = Sunday..Saturday
constexpr int BypassCount = 20;
constexpr int DstRuleCount = 35;
constexpr int QuarterCount = 96; // quarter hours in a day
constexpr int MaxAttenuation = 20;
constexpr int OperatorNameLength = 32;

// Times are quarter-hour indexes from midnight (0..96), attenuations 0..20 dB
// (meaning 0 to -20 dB).
struct DaySlots {
    std::uint8_t PrevAttenuation = 10; // the previous day's Att3, shown before Start1; never sent
    std::uint8_t Start1 = 28;
    std::uint8_t Att1 = 0;
    std::uint8_t Start2 = 76;
    std::uint8_t Att2 = 5;
    std::uint8_t Start3 = 92;
    std::uint8_t Att3 = 10;

    bool operator==(const DaySlots&) const = default;
};

struct BypassPeriod {
    QDate Start;
    QDate End;
    bool Enabled = false;

    bool operator==(const BypassPeriod&) const = default;
};

struct DstRule {
    std::uint8_t StartMonth = 3; // 1..9
    std::uint8_t EndMonth = 10;  // 4..12
    bool Enabled = true;

    bool operator==(const DstRule&) const = default;
};

struct DeviceInfo {
    QString LastUpdatedBy;
    int Year = 0;
    int Month = 0;
    int Day = 0;
    std::uint8_t Status = 255; // 255: none reported

    bool operator==(const DeviceInfo&) const = default;
};

// The identification reply's four characters after the "V" (the firmware
// version, "2.31") and the three after them (the type, "7RX"), as received;
// empty until a limiter has identified itself.
struct DeviceIdentity {
    QString Firmware;
    QString Model;

    bool operator==(const DeviceIdentity&) const = default;
};

struct ConfigImage {
    std::array<DaySlots, DayCount> Days;
    std::array<BypassPeriod, BypassCount> Bypass;
    int DstBaseYear = 2000;
    std::array<DstRule, DstRuleCount> Dst;
    DeviceInfo Device;
    DeviceIdentity Identity;
    QString OperatorName;
};

// The start-up state: default slots, every bypass period today..today and
// disabled, DST from this year March..October, the default device text with
// today's date and no status. `todayUtc` is today's date in UTC.
void ResetToDefaults(ConfigImage& image, const QDate& todayUtc, const QString& defaultDeviceText);

// Hour and minute of a quarter index.
inline int QuarterHour(int quarter) {
    return quarter / 4;
}
inline int QuarterMinute(int quarter) {
    return (quarter % 4) * 15;
}
inline int QuarterFromTime(int hour, int minute) {
    return hour * 4 + minute / 15;
}

// Why the values of one time slot, as a file or the limiter's table gives
// them, are none the limiter can hold: an attenuation over 20 dB, or a start
// that is no time of day from 00:00 to 24:00. Named for the user ("Monday
// time slot 2: attenuation 105 is out of range (0 to 20)"); empty when the
// values are in range. `dayIndex` 0..6 is Sunday..Saturday, `slot` 1..3.
QString SlotValueFault(int dayIndex, int slot, int att, int hour, int minute);

} // namespace lmt::config
