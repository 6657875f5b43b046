/*
 * Builds the displayed texts for a limiter's device information, fixes the date range of the
 * bypass pickers, and resets bypass periods that fall outside it.
 */
#include <core/DeviceInfoView.h>

#include <core/Texts.h>

namespace lmt::config {

DeviceInfoView DescribeDevice(const DeviceInfo& info, const ProgramLanguage& language,
                              const QLocale& locale) {
    DeviceInfoView v;
    v.Text = info.LastUpdatedBy;
    // QDate is built only from plausible fields; a date such as 30 February still passes, and it
    // gives an invalid date shown as an invalid configuration.
    const bool plausible = info.Year >= 1901 && info.Year <= 2099 && info.Month >= 1 &&
                           info.Month <= 12 && info.Day >= 1 && info.Day <= 31;
    const QDate date = plausible ? QDate(info.Year, info.Month, info.Day) : QDate();
    v.Date = date.isValid() ? locale.toString(date, QStringLiteral("dddd d MMMM yyyy"))
                            : language.Text(txt::InvalidConfiguration);
    if (info.Status == 0) {
        v.Status = language.Text(txt::LimiterOk);
        v.StatusVisible = true;
    } else if (info.Status == 255) {
        v.Height = 105;
    } else {
        v.Status = language.Text(txt::ErrorCode) + QString::number(info.Status);
        v.StatusVisible = true;
    }
    return v;
}

QDate BypassPickerMinimum() {
    return QDate(2004, 12, 1);
}
QDate BypassPickerMaximum() {
    return QDate(2093, 12, 31);
}

void ResetBypassOutsidePickerRange(ConfigImage& image) {
    const QDate lo = BypassPickerMinimum(), hi = BypassPickerMaximum();
    for (BypassPeriod& p : image.Bypass) {
        auto outside = [&](const QDate& d) { return !d.isValid() || d < lo || d > hi; };
        // One bad date resets the whole period to 2004-12-01..2004-12-02, disabled.
        if (outside(p.Start) || outside(p.End))
            p = {lo, lo.addDays(1), false};
    }
}

} // namespace lmt::config
