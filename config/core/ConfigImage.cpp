#include <core/ConfigImage.h>

namespace lmt::config {

void ResetToDefaults(ConfigImage& image, const QDate& todayUtc, const QString& defaultDeviceText) {
    image.Days.fill(DaySlots{});
    image.Bypass.fill(BypassPeriod{todayUtc, todayUtc, false});
    image.DstBaseYear = todayUtc.year();
    image.Dst.fill(DstRule{});
    image.Device =
        DeviceInfo{defaultDeviceText, todayUtc.year(), todayUtc.month(), todayUtc.day(), 255};
}

} // namespace lmt::config
