#pragma once

#include <core/SettingsFile.h>

#include <QDate>
#include <QString>

#include <optional>

namespace lmt::client {

// The graduation dates the graduation dialog's calendars offer.
QDate FirstGraduationDate();
QDate LastGraduationDate();

// A value of a settings file that the windows could not have produced. The
// file carries no checksum: a damaged or hand-made file is told from a good
// one only by its values, and such a file must not reach a limiter.
struct SettingsFileFault {
    enum class Kind {
        Setting,         // `index`: the SettingField, outside its adjuster's range
        SlotTime,        // `index`: the day (0 Sunday), `slot`: an hour above 23 or minute above 59
        SlotAttenuation, // `index`, `slot`: above 30 dB
        SlotOrder,       // `index`: the day's slots do not start one after the other
        DaylightSaving,  // `index`: the record (0 first), `slot` 0 start, 1 end: no such date
        DaylightSavingOrder, // `index`: the record ends before it starts
        Graduation,          // no such date, or outside the calendars' years
    };
    Kind kind = Kind::Setting;
    int index = 0;
    int slot = 0;
    bool operator==(const SettingsFileFault&) const = default;
};

// The first value, in file order, that the settings dialog, the time-slot
// dialog, the daylight-saving dialog or the graduation dialog could not have
// stored: the ranges of their adjusters, times of day in order, real dates
// (a daylight-saving record whose months and days are all 0 is an unused
// one, as "To file" writes it; graduation all 255 is switched off).
// The hours of a daylight-saving record are not looked at: loading writes 2
// and 3 whatever the file holds.
std::optional<SettingsFileFault> CheckSettingsFile(const SettingsFile& file);

// The fault in words, naming the field and its value:
// "Threshold: 255 dBA is outside 70 dBA to 120 dBA".
QString SettingsFileFaultText(const SettingsFile& file, const SettingsFileFault& fault,
                              int language);

} // namespace lmt::client
