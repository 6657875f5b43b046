/*
 * Checks a SettingsFile against the ranges and date rules that the dialogs keep, and puts the
 * first fault found into words. CheckSettingsFile goes through the settings, then each day's slots
 * and slot order, then the daylight-saving records, then the graduation date, and returns at the
 * first fault. SettingsFileFaultText reads the offending value from the file again, so it needs
 * the same file that was checked.
 */
#include <core/SettingsFileCheck.h>

#include <core/SettingsTexts.h>

namespace lmt::client {

namespace {
using Kind = SettingsFileFault::Kind;

// The year and hours are ignored, so a record with only those set still counts as unused.
bool Unused(const FileDaylightSaving& t) {
    return t.startMonth == 0 && t.startDay == 0 && t.endMonth == 0 && t.endDay == 0;
}

// QDate is invalid for impossible dates: bytes 13, 2, 30 give 2013-02-30, which is invalid.
QDate Date(int yearByte, int month, int day) {
    return QDate(2000 + yearByte, month, day);
}

// A date as its bytes stand, also when they name no day: "2013-13-40".
QString DateText(int yearByte, int month, int day) {
    return QStringLiteral("%1-%2-%3")
        .arg(2000 + yearByte)
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString IsoText(const QDate& d) {
    return DateText(d.year() - 2000, d.month(), d.day());
}

QString Two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Zero is shown without a minus sign; anything else shows as a cut, such as "-12 dB".
QString AttenuationDb(int att) {
    return att ? QStringLiteral("-%1 dB").arg(att) : QStringLiteral("0 dB");
}
} // namespace

QDate FirstGraduationDate() {
    return QDate(2004, 1, 1);
}

QDate LastGraduationDate() {
    return QDate(2031, 12, 31);
}

std::optional<SettingsFileFault> CheckSettingsFile(const SettingsFile& f) {
    const SystemSettings s = f.Settings();
    for (SettingField field : AllSettingFields) {
        const SettingRange r = RangeOf(field);
        // The stored byte is compared directly with the adjuster's minimum and maximum, both
        // inclusive.
        if (s[field] < r.minimum || s[field] > r.maximum)
            return SettingsFileFault{Kind::Setting, int(field)};
    }
    for (int d = 0; d < DaysPerWeek; ++d) {
        const DayRecord& day = f.week[size_t(d)];
        for (int slot = 0; slot < SlotsPerDay; ++slot) {
            // Within a day, every slot's time and attenuation are checked before the order test. A
            // bad value is therefore reported ahead of an order fault in the same day.
            if (day.Hour(slot) > 23 || day.Minute(slot) > 59)
                return SettingsFileFault{Kind::SlotTime, d, slot};
            if (day.Attenuation(slot) > MaxSlotAttenuation)
                return SettingsFileFault{Kind::SlotAttenuation, d, slot};
        }
        if (!DayValid(day))
            return SettingsFileFault{Kind::SlotOrder, d};
    }
    for (int r = 0; r < DaylightSavingRecords; ++r) {
        const FileDaylightSaving& t = f.daylightSaving[size_t(r)];
        // Unused records skip every check, including the year.
        if (Unused(t))
            continue;
        const QDate start = Date(t.year, t.startMonth, t.startDay);
        const QDate end = Date(t.year, t.endMonth, t.endDay);
        if (!start.isValid())
            return SettingsFileFault{Kind::DaylightSaving, r, 0};
        if (!end.isValid())
            return SettingsFileFault{Kind::DaylightSaving, r, 1};
        // Both dates share one year byte, so a period that crosses New Year is reported as ending
        // before it starts.
        if (end < start)
            return SettingsFileFault{Kind::DaylightSavingOrder, r};
    }
    const auto& g = f.graduation;
    // Only the year byte decides whether graduation is switched off; the month and day are then
    // not looked at.
    if (g[0] != mem::GraduationDisabled) {
        const QDate date = Date(g[0], g[1], g[2]);
        // Both limits are inclusive: 2004-01-01 and 2031-12-31 themselves pass.
        if (!date.isValid() || date < FirstGraduationDate() || date > LastGraduationDate())
            return SettingsFileFault{Kind::Graduation};
    }
    return std::nullopt;
}

QString SettingsFileFaultText(const SettingsFile& f, const SettingsFileFault& fault, int language) {
    namespace T = txt::settings;
    auto text = [language](const LanguageEntry& e) { return SetLanguage(e, language); };
    auto slotName = [&](int day, int slot) {
        return text(T::TimeSlotOf).arg(text(*T::Days[day])).arg(slot + 1);
    };
    auto recordName = [&](int r) {
        return text(T::DaylightSavingRecord) + QStringLiteral(" %1").arg(r + 1);
    };
    switch (fault.kind) {
    case Kind::Setting: {
        const auto field = SettingField(fault.index);
        const SettingRange r = RangeOf(field);
        // OutsideRange takes four arguments: the label, the value, the minimum and the maximum,
        // each formatted the way the field shows it.
        return text(T::OutsideRange)
            .arg(text(LabelOf(field)), SettingValueText(field, f.Settings()[field]),
                 SettingValueText(field, uint8_t(r.minimum)),
                 SettingValueText(field, uint8_t(r.maximum)));
    }
    case Kind::SlotTime: {
        const DayRecord& day = f.week[size_t(fault.index)];
        return text(T::NotATime)
            .arg(slotName(fault.index, fault.slot),
                 Two(day.Hour(fault.slot)) + QLatin1Char(':') + Two(day.Minute(fault.slot)));
    }
    case Kind::SlotAttenuation:
        return text(T::OutsideRange)
            .arg(slotName(fault.index, fault.slot),
                 AttenuationDb(f.week[size_t(fault.index)].Attenuation(fault.slot)),
                 AttenuationDb(0), AttenuationDb(MaxSlotAttenuation));
    case Kind::SlotOrder:
        return text(T::SlotsNotInOrder).arg(text(*T::Days[fault.index]));
    case Kind::DaylightSaving: {
        const FileDaylightSaving& t = f.daylightSaving[size_t(fault.index)];
        const bool start = fault.slot == 0;
        return text(T::NotADate)
            .arg(recordName(fault.index) + QStringLiteral(", ") +
                     text(start ? T::StartOf : T::EndOf),
                 start ? DateText(t.year, t.startMonth, t.startDay)
                       : DateText(t.year, t.endMonth, t.endDay));
    }
    case Kind::DaylightSavingOrder: {
        const FileDaylightSaving& t = f.daylightSaving[size_t(fault.index)];
        return text(T::EndsBeforeStart)
            .arg(recordName(fault.index), DateText(t.year, t.startMonth, t.startDay),
                 DateText(t.year, t.endMonth, t.endDay));
    }
    case Kind::Graduation: {
        const auto& g = f.graduation;
        const QString date = DateText(g[0], g[1], g[2]);
        // This gives one of the two reasons the check can fail: the bytes are not a date, or the
        // date is outside the calendars' range.
        if (!Date(g[0], g[1], g[2]).isValid())
            return text(T::NotADate).arg(text(T::GraduationBlock), date);
        return text(T::OutsideRange)
            .arg(text(T::GraduationBlock), date, IsoText(FirstGraduationDate()),
                 IsoText(LastGraduationDate()));
    }
    }
    // This is reached only for a kind value outside the enumeration, and then the text is empty.
    return {};
}

} // namespace lmt::client
