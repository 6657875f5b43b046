#pragma once

#include <Language.h>
#include <LimiterMessage.h>

#include <cstdint>
#include <optional>

namespace lmt::client {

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
};

// The report carried by an 86 message; nothing when it is too short.
std::optional<LimiterStatus> LimiterStatusFromMessage(const LimiterMessage& message);

enum class CoverMute { Unchanged, Muted, NotMuted };

struct StatusVerdict {
    const lmt::LanguageEntry* text; // the status bar text
    CoverMute cover;
};

// The first matching test of the status bytes decides the status text.
StatusVerdict EvaluateLimiterStatus(const LimiterStatus& status);

} // namespace lmt::client
