/*
 * Turns the shared status evaluation into the status bar's verdict: the chosen condition becomes
 * its text entry, and the cover-mute state passes through unchanged.
 */
#include <core/LimiterStatus.h>

#include <core/ClientTexts.h>

namespace lmt::client {

namespace {
// Returns the txt entries themselves, so callers such as ReadingFromStatus can identify a
// condition by comparing addresses.
const LanguageEntry& TextOf(StatusCondition condition) {
    switch (condition) {
    case StatusCondition::PowerSupplyDefective:
        return txt::PowerSupplyDefective;
    case StatusCondition::VcaFailed:
        return txt::VcaFailed;
    case StatusCondition::HardwareFailure:
        return txt::HardwareFailure;
    case StatusCondition::CoverOpened:
        return txt::CoverOpened;
    case StatusCondition::ConfigurationInvalid:
        return txt::ConfigurationInvalid;
    case StatusCondition::MicrophoneFailed:
        return txt::MicrophoneFailed;
    case StatusCondition::MemoryFull:
        return txt::MemoryFull;
    case StatusCondition::TestMode:
        return txt::TestMode;
    case StatusCondition::NotGraduated:
        return txt::NotGraduated;
    case StatusCondition::SanctionActive:
        return txt::SanctionActive;
    case StatusCondition::OperatingCorrectly:
        // OperatingCorrectly, and any enum value not listed, falls through to the final return.
        break;
    }
    return txt::OperatingCorrectly;
}
} // namespace

StatusVerdict EvaluateLimiterStatus(const LimiterStatus& s) {
    const StatusEvaluation e = EvaluateStatus(s);
    return {&TextOf(e.condition), e.cover};
}

} // namespace lmt::client
