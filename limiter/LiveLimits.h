#pragma once

#include "DayRecord.h"

#include <LimiterMessage.h>
#include <MemoryMap.h>

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <optional>

namespace lmt {

// The level limit in force at one moment: the threshold minus the attenuation
// of the time slot that runs then.
struct LimitInForce {
    int dbA = 0;
    int slot = 0;             // 1..3
    bool previousDay = false; // slot 3 of the day before, still running after midnight
    int slotAttenuation = 0;  // whole dB
    bool operator==(const LimitInForce&) const = default;
};

// The slot of a day running at `minuteOfDay`: the last slot whose start has
// come (a start counts as come at its own minute), or 0 before slot 1 starts.
int SlotAt(const DayRecord& day, int minuteOfDay);

// The threshold and the week's time slots as the limiter runs with them,
// gathered from the answers of one read (LimitReads).
struct LiveLimits {
    std::optional<uint8_t> threshold; // whole dBA
    Week week{};
    uint8_t timesKnown = 0;        // bit i: the start times of day index i arrived
    uint8_t attenuationsKnown = 0; // bit i: the attenuations of day index i arrived

    // The reads that bring them: the settings' first block, then per day its
    // start times and its attenuations.
    static constexpr int ReadCount = 1 + 2 * DaysPerWeek;
    static std::array<mem::Span, ReadCount> LimitReads();

    // Takes the bytes read at `address` of `area` when they are the settings'
    // first block or a day's slot record; true when they were one of them.
    bool Take(uint8_t area, int32_t address, const QByteArray& data);
    // The same for a memory answer (89) as it comes from the line.
    bool TakeAnswer(const LimiterMessage& answer);
    // The limit at `now` (local time of the limiter's venue); nothing while the
    // day and the day before are not both known or the values are out of range.
    std::optional<LimitInForce> At(const QDateTime& now) const;
};

} // namespace lmt
