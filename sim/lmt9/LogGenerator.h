#pragma once

#include <common/XorShift32.h>
#include <lmt9/MemoryImage.h>

#include <QDate>

#include <cstdint>

namespace lmt::sim {

// Fills the limiter's log with `days` logged days ending the day before
// `today`: the table of contents, the events of every kind and one sample per
// minute while the limiter was on, with the log pointers. The same seed and
// date give the same bytes. Days are 0 to 64 (the TOC holds 64 days).
class LogGenerator {
public:
    static constexpr int MaxDays = 64;

    LogGenerator(uint32_t seed, const QDate& today);
    void Fill(MemoryImage& memory, int days);

    // Kinds in the top three bits of an event's first byte.
    enum Kind : uint8_t { Active = 0, PoweredUp = 1, Status = 2, CoverOpened = 3, Sanction = 4 };

private:
    struct Period {
        int start;  // minute of the day
        int length; // minutes
    };
    struct Event {
        int minute;
        uint8_t kind;
        uint8_t b5, b6, b7;
    };

    int Range(int lo, int hi); // lo..hi inclusive
    int LimitAt(const MemoryImage& m, const QDate& date, int minute) const;
    int LevelAt(int minute, int limit);
    void FillDay(MemoryImage& m, const QDate& date, int tocIndex, int& eventIndex,
                 int& sampleIndex);

    XorShift32 rng_;
    QDate today_;
};

} // namespace lmt::sim
