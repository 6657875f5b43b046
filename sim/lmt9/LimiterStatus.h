#pragma once

#include "Clock.h"
#include <lmt9/AcousticModel.h>
#include <lmt9/MemoryImage.h>

#include <QDateTime>

#include <array>
#include <cstdint>

namespace lmt::sim {

// The limiter's live state (what its microphone hears, the cover, the
// settings it runs with) and the status report (86) made from it.
class LimiterStatus {
public:
    explicit LimiterStatus(const Clock& host);

    // Takes over the stored settings (area 1, 0-9), as re-init and reset do.
    void TakeOverSettings(const MemoryImage& memory);
    // The level the microphone hears now, before limiting. Changing the active
    // output level later shifts it by the change.
    void SetMicLevel(double dbA);
    void SetCoverOpen(bool open);
    bool CoverOpen() const { return coverOpen_; }
    // The mixer, the amplifiers and the room around the microphone.
    AcousticModel& Acoustics() { return acoustics_; }
    const AcousticModel& Acoustics() const { return acoustics_; }
    void SetInputLevel(double db);
    void SetRoomGain(double db);

    struct Levels {
        double heard = 0;       // dBA at the microphone, corrected, before limiting
        double attenuation = 0; // dB
        double measured = 0;    // dBA after limiting
    };
    Levels Compute() const;
    bool SanctionActive() const;
    // The seven status bytes of 86: status 1, status 2, attenuation, left,
    // right, microphone (dBA - 50), status 3.
    std::array<uint8_t, 7> Report(const MemoryImage& memory) const;

    // True while the DST table in memory puts the device's clock in summer time.
    static bool DaylightSaving(const MemoryImage& memory);
    // True when graduation is on and its date has passed (or is not a date).
    static bool NotGraduated(const MemoryImage& memory);

private:
    double Threshold() const { return active_[0]; }
    void Track(); // notes when the level went above or below the threshold

    const Clock& host_;
    std::array<uint8_t, 10> active_{};
    mutable AcousticModel acoustics_; // mutable: each report draws its own noise
    bool coverOpen_ = false;
    bool over_ = false;
    QDateTime overSince_;
    QDateTime underSince_;
};

} // namespace lmt::sim
