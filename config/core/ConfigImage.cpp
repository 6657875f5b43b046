/*
 * Resets a configuration image to its start-up values and checks one time slot's values, naming
 * the day and slot in any message.
 */
#include <core/ConfigImage.h>

namespace lmt::config {

namespace {
const char* const DayNames[DayCount] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
} // namespace

void ResetToDefaults(ConfigImage& image, const QDate& todayUtc, const QString& defaultDeviceText) {
    image.Days.fill(DaySlots{});
    // Each bypass period starts and ends today and is disabled.
    image.Bypass.fill(BypassPeriod{todayUtc, todayUtc, false});
    image.DstBaseYear = todayUtc.year();
    image.Dst.fill(DstRule{});
    image.Device =
        DeviceInfo{defaultDeviceText, todayUtc.year(), todayUtc.month(), todayUtc.day(), 255};
}

QString SlotValueFault(int dayIndex, int slot, int att, int hour, int minute) {
    // dayIndex indexes DayNames directly and must be 0..6.
    const QString name =
        QStringLiteral("%1 time slot %2").arg(QLatin1String(DayNames[dayIndex])).arg(slot);
    if (att < 0 || att > MaxAttenuation)
        return QStringLiteral("%1: attenuation %2 is out of range (0 to %3)")
            .arg(name)
            .arg(att)
            .arg(MaxAttenuation);
    // After the hour and minute are checked, the quarter must not pass 96: 24:00 gives 96 and
    // passes, while 24:15 gives 97 and is refused.
    if (hour < 0 || minute < 0 || hour > 24 || minute > 59 ||
        QuarterFromTime(hour, minute) > QuarterCount)
        return QStringLiteral("%1: start %2:%3 is not a time from 00:00 to 24:00")
            .arg(name)
            .arg(hour, 2, 10, QLatin1Char('0'))
            .arg(minute, 2, 10, QLatin1Char('0'));
    return {};
}

} // namespace lmt::config
