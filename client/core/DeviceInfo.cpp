/*
 * Formats device information for display and compares firmware versions. It covers firmware
 * ordering and text, the time-used text from a count of half hours, the graduation-date text, and
 * the mapping from a display-state code to its text entry. The words that depend on language come
 * from the shared language entries.
 */
#include <core/DeviceInfo.h>

#include <core/ClientTexts.h>

#include <MemoryMap.h>

namespace lmt::client {

// Example: 2.1.0 against 2.0.9 is newer because minor decides before build is looked at; equal
// versions give false.
bool FirmwareNewer(const FirmwareVersion& candidate, const FirmwareVersion& installed) {
    if (candidate.major != installed.major)
        return candidate.major > installed.major;
    if (candidate.minor != installed.minor)
        return candidate.minor > installed.minor;
    return candidate.build > installed.build;
}

QString FirmwareText(const FirmwareVersion& v) {
    QString text = QStringLiteral("V%1.%2 bld %3").arg(v.major).arg(v.minor).arg(v.build);
    if (v.spc != 0)
        text += QStringLiteral(" spc %1").arg(v.spc);
    return text;
}

// Trace h = 3: no years, months or days; hours = (3 % 48) / 2 = 1 gives "1 h ", and the odd
// remainder adds "30 m ". Once a unit is shown, every smaller unit is shown even at 0. h = 1 gives
// only "30 m ".
QString TimeUsedText(uint32_t h, int language) {
    // 17532 half hours are 365.25 days, 1461 half hours 30.4375 days.
    QString text;
    bool shown = false;
    const uint32_t years = h / 17532;
    if (years > 0) {
        text += QString::number(years) + txt::Text(txt::UnitYears, language);
        shown = true;
    }
    const uint32_t months = (h % 17532) / 1461;
    if (months > 0 || shown) {
        text += QString::number(months) + txt::Text(txt::UnitMonths, language);
        shown = true;
    }
    const uint32_t r = (h % 17532) % 1461;
    const uint32_t days = r / 48;
    if (days > 0 || shown) {
        text += QString::number(days) + txt::Text(txt::UnitDays, language);
        shown = true;
    }
    const uint32_t hours = (r % 48) / 2;
    if (hours > 0 || shown)
        text += QString::number(hours) + txt::Text(txt::UnitHours, language);
    if ((r % 48) % 2 == 1)
        text += QStringLiteral("30") + txt::Text(txt::UnitMinutes, language);
    // Only h = 0 leaves the text empty; every other count shows at least a unit or "30 m ".
    if (text.isEmpty())
        text = QStringLiteral("0:00");
    return text;
}

QString GraduationText(uint8_t year, uint8_t month, uint8_t day, const QLocale& locale,
                       int language) {
    // The year byte equal to mem::GraduationDisabled marks no date; month and day are not used
    // then.
    if (year == mem::GraduationDisabled)
        return txt::Text(txt::GraduationDisabled, language);
    // The month name comes from the caller's locale, not from the language index.
    return QString::number(day) + QLatin1Char(' ') + locale.monthName(month, QLocale::LongFormat) +
           QLatin1Char(' ') + QString::number(2000 + year);
}

// Codes other than these four give nullptr, so callers must check before using the entry.
const lmt::LanguageEntry* DisplayStateEntry(int stateCode) {
    switch (stateCode) {
    case 1:
        return &txt::DisplayNoData;
    case 2:
        return &txt::DisplayMicrophone;
    case 4:
        return &txt::DisplayLmtLinked;
    case 8:
        return &txt::DisplayLedTest;
    default:
        return nullptr;
    }
}

} // namespace lmt::client
