#pragma once

#include <core/ConfigImage.h>

#include <Language.h>

#include <QLocale>
#include <QString>

namespace lmt::config {

// What the system information window shows for the device information.
struct DeviceInfoView {
    QString Text;   // last updated by
    QString Date;   // "Tuesday 5 July 2005", or "Invalid configuration"
    QString Status; // "Limiter OK", "Errorcode: 3", or empty
    bool StatusVisible = false;
    int Height = 124; // window height: 105 without the status line
};

DeviceInfoView DescribeDevice(const DeviceInfo& info, const ProgramLanguage& language,
                              const QLocale& locale);

// The calendar range of the bypass window's date pickers.
QDate BypassPickerMinimum();
QDate BypassPickerMaximum();
// A period with a date outside the pickers' range becomes 2004-12-01 ..
// 2004-12-02, disabled (the window does this when it opens).
void ResetBypassOutsidePickerRange(ConfigImage& image);

} // namespace lmt::config
