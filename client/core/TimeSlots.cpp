/*
 * Formats slot times and attenuations for the time-slot dialog, turns the dialog's typed texts
 * into a checked DayRecord, and builds the writes for a whole week. ParseDay uses TwoDigits for
 * the text and DayValid for the range and order rules. TimeSlotWrites puts all seven days' time
 * records first, then all seven days' attenuation records.
 */
#include <core/TimeSlots.h>

#include <Conversions.h>
#include <MemoryMap.h>

namespace lmt::client {

uint8_t MidnightAttenuation(const Week& week, int tab) {
    return week[size_t(PreviousDayIndex(tab))].Attenuation(SlotsPerDay - 1);
}

QString AttenuationText(uint8_t attenuation) {
    return attenuation > 9 ? QStringLiteral("-%1dB").arg(attenuation)
                           : QStringLiteral("- %1dB").arg(attenuation);
}

QString SlotTimeText(uint8_t hour, uint8_t minute) {
    return IntToStrWTrailZero(hour) + QLatin1Char(':') + IntToStrWTrailZero(minute);
}

namespace {
// Two decimal digits at `from`.
bool TwoDigits(const QString& text, int from, uint8_t& value) {
    // Too short a text fails rather than reading past its end.
    if (text.size() < from + 2)
        return false;
    const QChar a = text[from], b = text[from + 1];
    // isDigit also accepts digits of other scripts. The bound on the code point keeps only ASCII
    // '0' to '9', so the arithmetic below stays within 0 to 99.
    if (!a.isDigit() || !b.isDigit() || a.unicode() > '9' || b.unicode() > '9')
        return false;
    value = uint8_t((a.unicode() - '0') * 10 + (b.unicode() - '0'));
    return true;
}
} // namespace

bool DayValid(const DayRecord& day) {
    int minutes[SlotsPerDay];
    for (int slot = 0; slot < SlotsPerDay; ++slot) {
        if (day.Hour(slot) > 23 || day.Minute(slot) > 59)
            return false;
        minutes[slot] = day.Hour(slot) * 60 + day.Minute(slot);
    }
    // The comparisons are strict, so two slots starting at the same minute fail. For example,
    // 08:00, 12:00, 12:00 gives 720 < 720, which is false.
    return minutes[0] < minutes[1] && minutes[0] < minutes[2] && minutes[1] < minutes[2];
}

ParsedDay ParseDay(const std::array<QString, SlotsPerDay>& times,
                   const std::array<uint8_t, SlotsPerDay>& attenuations) {
    ParsedDay parsed;
    for (int slot = 0; slot < SlotsPerDay; ++slot) {
        uint8_t hour = 0, minute = 0;
        // Only indexes 0-1 and 3-4 are read; the character at index 2 is never looked at. On the
        // first failure, check keeps its default NotANumber.
        if (!TwoDigits(times[size_t(slot)], 0, hour) || !TwoDigits(times[size_t(slot)], 3, minute))
            return parsed;
        parsed.record.SetTime(slot, hour, minute);
        parsed.record.SetAttenuation(slot, attenuations[size_t(slot)]);
    }
    // Reached only when all three texts parsed, so the result is either Valid or Invalid.
    parsed.check = DayValid(parsed.record) ? DayCheck::Valid : DayCheck::Invalid;
    return parsed;
}

std::vector<MemoryBlock> TimeSlotWrites(const Week& week) {
    std::vector<MemoryBlock> writes;
    for (int i = 0; i < DaysPerWeek; ++i) {
        const DayRecord& d = week[size_t(i)];
        // The record starts as recordSize zero bytes, so any bytes after the three hour and minute
        // pairs go out as 0.
        QByteArray times(mem::SlotTimes.recordSize, '\0');
        for (int slot = 0; slot < SlotsPerDay; ++slot) {
            times[2 * slot] = char(d.Hour(slot));
            times[2 * slot + 1] = char(d.Minute(slot));
        }
        writes.push_back({mem::Area::External, mem::SlotTimes.Record(i).address, times});
    }
    for (int i = 0; i < DaysPerWeek; ++i) {
        const DayRecord& d = week[size_t(i)];
        // The same zero fill leaves the bytes after the three attenuations at 0.
        QByteArray atts(mem::SlotAttenuations.recordSize, '\0');
        for (int slot = 0; slot < SlotsPerDay; ++slot)
            atts[slot] = char(d.Attenuation(slot));
        writes.push_back({mem::Area::External, mem::SlotAttenuations.Record(i).address, atts});
    }
    return writes;
}

} // namespace lmt::client
