#pragma once

#include <Language.h>
#include <LimiterStatus.h>

namespace lmt::client {

// The report and its evaluation are the limiter's own (lmt_limiter); the
// client adds the text its status bar shows for each condition.
using lmt::CoverMute;
using lmt::LimiterStatus;
using lmt::LimiterStatusFromMessage;

struct StatusVerdict {
    const lmt::LanguageEntry* text; // the status bar text
    CoverMute cover;
};

// The first matching test of the status bytes decides the status text.
StatusVerdict EvaluateLimiterStatus(const LimiterStatus& status);

} // namespace lmt::client
