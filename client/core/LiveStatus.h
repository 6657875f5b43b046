#pragma once

#include <core/DeviceInfo.h>
#include <core/LimiterStatus.h>
#include <core/MemoryRoutes.h>
#include <core/TimeSlots.h>

#include <Language.h>

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <optional>

namespace lmt {
class Clock;
}

namespace lmt::client {

class ClientCore;

// The level limit in force at one moment: the threshold minus the attenuation
// of the time slot that runs then.
struct LimitInForce {
    int dbA = 0;
    int slot = 0;             // 1..3
    bool previousDay = false; // slot 3 of the day before, still running after midnight
    int slotAttenuation = 0;  // whole dB
    bool operator==(const LimitInForce&) const = default;
};

// The threshold and the week's time slots as the limiter runs with them,
// gathered from the answers of one read.
struct LiveLimits {
    std::optional<uint8_t> threshold; // whole dBA
    Week week{};
    uint8_t timesKnown = 0;        // bit i: the start times of day index i arrived
    uint8_t attenuationsKnown = 0; // bit i: the attenuations of day index i arrived

    // Takes one memory answer of the settings' first block or the slot tables;
    // true when it was one of them.
    bool Take(const MemoryAnswer& answer);
    // The limit at `now` (local time of the limiter's venue); nothing while the
    // day and the day before are not both known or the values are out of range.
    std::optional<LimitInForce> At(const QDateTime& now) const;
};

// The slot of a day running at `minuteOfDay`: the last slot whose start has
// come (a start counts as come at its own minute), or 0 before slot 1 starts.
int SlotAt(const DayRecord& day, int minuteOfDay);

// What the live view shows.
struct LiveReading {
    enum class Source { Nothing, Limiter, Display };
    Source source = Source::Nothing;
    // Limiter: the last status report.
    int levelDbA = 0;         // microphone level now
    double attenuationDb = 0; // attenuation applied now, 0 or more
    std::optional<LimitInForce> limit;
    bool sanction = false;
    bool coverOpen = false;
    bool muted = false;
    const LanguageEntry* notice = nullptr; // a fault or state the status text reports, or none
    // Display unit: its last state report.
    const LanguageEntry* displayState = nullptr;
    bool displayMicrophone = false;
};

// A status report as the live view shows it.
LiveReading ReadingFromStatus(const LimiterStatus& status, bool muted,
                              const std::optional<LimitInForce>& limit);

// The live view's model: follows the status poll and keeps the limits it reads
// once when a limiter appears and again after "Activate changes"; it sends
// nothing else.
class LiveStatus : public QObject {
    Q_OBJECT
public:
    LiveStatus(ClientCore& core, const Clock& clock, QObject* parent = nullptr);

    const LiveReading& Reading() const { return reading_; }
    const LiveLimits& Limits() const { return limits_; }
    // Answers of the limits read still to come.
    int Outstanding() const { return outstanding_; }

    // The read of the threshold and the week's slots: 15 requests.
    static constexpr int LimitReads = 1 + 2 * DaysPerWeek;

Q_SIGNALS:
    void Changed(const lmt::client::LiveReading& reading);

private:
    void ReadLimits();
    void OnStatus(const LimiterStatus& status);
    void OnDisplay(const DisplayStatusRecord& record);
    void OnAnswer(const MemoryAnswer& answer);
    void Forget();

    ClientCore& core_;
    const Clock& clock_;
    LiveLimits limits_;
    LiveReading reading_;
    std::optional<LimiterStatus> lastStatus_;
    bool asked_ = false;
    int outstanding_ = 0;
};

} // namespace lmt::client
