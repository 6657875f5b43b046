#pragma once

#include <core/MemoryBlock.h>

#include <DayRecord.h>

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace lmt::client {

// The week's records and how the limiter's answers fill them are the
// limiter's own (lmt_limiter), shared with the server.
using lmt::DayRecord;
using lmt::DaysPerWeek;
using lmt::MaxSlotAttenuation;
using lmt::PreviousDayIndex;
using lmt::SlotsPerDay;
using lmt::TakeSlotAttenuations;
using lmt::TakeSlotTimes;
using lmt::Week;

// The attenuation still in force at midnight when tab `tab` begins: slot 3
// of the day before.
uint8_t MidnightAttenuation(const Week& week, int tab);

// "- 5dB" below 10, "-12dB" from 10: the text fits the attenuation edit's mask.
QString AttenuationText(uint8_t attenuation);
// "08:05".
QString SlotTimeText(uint8_t hour, uint8_t minute);

// A day as the user typed it.
enum class DayCheck {
    Valid,
    NotANumber, // a time's hour or minute is not two digits
    Invalid,    // an hour above 23, a minute above 59, or the slots not in order
};
struct ParsedDay {
    DayCheck check = DayCheck::NotANumber;
    DayRecord record; // what could be taken over (valid only when check is Valid)
};
// times: the three "hh:mm" texts; attenuations: the three adjusters.
ParsedDay ParseDay(const std::array<QString, SlotsPerDay>& times,
                   const std::array<uint8_t, SlotsPerDay>& attenuations);
// Hours at most 23, minutes at most 59, and slot 1 before slot 2 before slot 3.
bool DayValid(const DayRecord& day);

// What the time-slot dialog writes for the week: 8 bytes per day at
// 0x100 + 8 i (three times, then 0, 0), then 4 bytes per day at 0x138 + 4 i
// (three attenuations, then 0).
std::vector<MemoryBlock> TimeSlotWrites(const Week& week);

} // namespace lmt::client
