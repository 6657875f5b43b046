#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

namespace lmt {

inline constexpr int SlotsPerDay = 3;
inline constexpr int DaysPerWeek = 7;
inline constexpr uint8_t MaxSlotAttenuation = 30;

// One day's three time slots: for each slot its hour, minute and
// attenuation (whole dB), 9 bytes in that order. The client's settings file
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

// The day whose slot 3 still runs at midnight when day index `day` begins:
// Saturday for Sunday, otherwise the day before.
int PreviousDayIndex(int day);

// Answers of the limiter: the start-time block (hour, minute three times) read
// at 0x100 + 8 (d - 1), the attenuation block (three bytes) at 0x138 + 4 (d - 1).
// Addresses outside the tables are ignored.
void TakeSlotTimes(Week& week, int32_t address, const QByteArray& bytes);
void TakeSlotAttenuations(Week& week, int32_t address, const QByteArray& bytes);

} // namespace lmt
