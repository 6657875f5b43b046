/*
 * Fills a Week from the limiter's memory answers. The answer's address gives a record index in the
 * memory table, that index picks the day, and the bytes are spread over that day's slots.
 */
#include "DayRecord.h"

#include <Conversions.h>
#include <MemoryMap.h>

namespace lmt {

int PreviousDayIndex(int day) {
    return day <= 0 ? DaysPerWeek - 1 : day - 1;
}

void TakeSlotTimes(Week& week, int32_t address, const QByteArray& bytes) {
    const int32_t record = mem::SlotTimes.IndexOf(address);
    if (record < 0)
        return;
    // Record k is limiter day k + 1, so record 0 (Sunday) lands at week index 0.
    DayRecord& day = week[size_t(ConvertNumberToDay(uint8_t(record + 1)))];
    // Only whole hour/minute pairs are taken: a 4-byte answer sets slots 1 and 2 and leaves slot 3
    // as it was.
    for (int slot = 0; slot < SlotsPerDay && 2 * slot + 1 < bytes.size(); ++slot)
        day.SetTime(slot, uint8_t(bytes[2 * slot]), uint8_t(bytes[2 * slot + 1]));
}

void TakeSlotAttenuations(Week& week, int32_t address, const QByteArray& bytes) {
    const int32_t record = mem::SlotAttenuations.IndexOf(address);
    if (record < 0)
        return;
    DayRecord& day = week[size_t(ConvertNumberToDay(uint8_t(record + 1)))];
    for (int slot = 0; slot < SlotsPerDay && slot < bytes.size(); ++slot)
        day.SetAttenuation(slot, uint8_t(bytes[slot]));
}

} // namespace lmt
