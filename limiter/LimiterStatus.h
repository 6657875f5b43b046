#pragma once

#include <LimiterMessage.h>

#include <cstdint>
#include <optional>

namespace lmt {

// The limiter's status report (86).
struct LimiterStatus {
    uint8_t status1 = 0;
    uint8_t status2 = 0;
    uint8_t attenuation = 0; // level code
    uint8_t left = 0;        // level code
    uint8_t right = 0;       // level code
    uint8_t microphone = 0;  // dBA - 50
    uint8_t status3 = 0;

    // Status byte 2 bit 0x20: daylight saving time is active in the limiter.
    bool DaylightSaving() const { return status2 & 0x20; }
    // The microphone level now, in whole dBA.
    int LevelDbA() const { return microphone + 50; }
    // The attenuation applied now, in dB, 0 or more.
    double AttenuationDb() const { return attenuation < 192 ? (192 - attenuation) / 2.0 : 0.0; }
    // Status byte 3 bit 0x01: a sanction runs.
    bool Sanction() const { return status3 & 0x01; }
    // Status byte 1 bit 0x40: the cover is open (or its mute still latched).
    bool CoverOpen() const { return status1 & 0x40; }

    bool operator==(const LimiterStatus&) const = default;
};

// The report carried by an 86 message; nothing when it is too short.
std::optional<LimiterStatus> LimiterStatusFromMessage(const LimiterMessage& message);

// What the status bytes say, the first matching test winning: a power,
// VCA or hardware fault outranks the cover, the cover a bad configuration,
// and so on down to a sanction; none of them is normal operation.
enum class StatusCondition {
    PowerSupplyDefective,
    VcaFailed,
    HardwareFailure,
    CoverOpened,
    ConfigurationInvalid,
    MicrophoneFailed,
    MemoryFull,
    TestMode,
    NotGraduated,
    SanctionActive,
    OperatingCorrectly,
};

// What a report does to the cover mute a reader keeps: only the cover
// condition sets it and only an all-clear report clears it.
enum class CoverMute { Unchanged, Muted, NotMuted };

struct StatusEvaluation {
    StatusCondition condition;
    CoverMute cover;
};

StatusEvaluation EvaluateStatus(const LimiterStatus& status);

} // namespace lmt
