#pragma once

#include <core/MemoryBlock.h>

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace lmt::client {

inline constexpr int SlotsPerDay = 3;
inline constexpr int DaysPerWeek = 7;
inline constexpr uint8_t MaxSlotAttenuation = 30;

// One day's three time slots as the client keeps them: for each slot its hour,
// minute and attenuation (whole dB), 9 bytes in that order. The settings file
// holds the same 9 bytes per day.
struct DayRecord {
    std::array<uint8_t, 9> bytes{};

    uint8_t Hour(int slot) const { return bytes[size_t(3 * slot)]; }
    uint8_t Minute(int slot) const { return bytes[size_t(3 * slot + 1)]; }
    uint8_t Attenuation(int slot) const { return bytes[size_t(3 * slot + 2)]; }
    void SetTime(int slot, uint8_t hour, uint8_t minute) {
        bytes[size_t(3 * slot)] = hour;
        bytes[size_t(3 * slot + 1)] = minute;
    }
    void SetAttenuation(int slot, uint8_t att) { bytes[size_t(3 * slot + 2)] = att; }
    bool operator==(const DayRecord&) const = default;
};

// The week, index 0 (Sunday) to 6 (Saturday); limiter day d is index d - 1.
using Week = std::array<DayRecord, DaysPerWeek>;

// The day whose slot 3 still runs at midnight when tab `tab` begins: Saturday
// for Sunday, otherwise the day before.
int PreviousDayIndex(int tab);
uint8_t MidnightAttenuation(const Week& week, int tab);

// Answers of the limiter: the start-time block (hour, minute three times) read
// at 0x100 + 8 (d - 1), the attenuation block (three bytes) at 0x138 + 4 (d - 1).
// Addresses outside the tables are ignored.
void TakeSlotTimes(Week& week, int32_t address, const QByteArray& bytes);
void TakeSlotAttenuations(Week& week, int32_t address, const QByteArray& bytes);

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
