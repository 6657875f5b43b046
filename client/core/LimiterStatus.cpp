#include <core/LimiterStatus.h>

#include <core/ClientTexts.h>

#include <Commands.h>

namespace lmt::client {

std::optional<LimiterStatus> LimiterStatusFromMessage(const LimiterMessage& m) {
    if (m.Command() != Cmd::SystemStatus || m.Length < 8)
        return std::nullopt;
    LimiterStatus s;
    s.status1 = m.Data[2];
    s.status2 = m.Data[3];
    s.attenuation = m.Data[4];
    s.left = m.Data[5];
    s.right = m.Data[6];
    s.microphone = m.Data[7];
    s.status3 = m.Data[8];
    return s;
}

StatusVerdict EvaluateLimiterStatus(const LimiterStatus& s) {
    if (s.status1 & 0x07)
        return {&txt::PowerSupplyDefective, CoverMute::Unchanged};
    if ((s.status1 & 0x20) || (s.status2 & 0x10))
        return {&txt::VcaFailed, CoverMute::Unchanged};
    if (s.status2 & 0x08)
        return {&txt::HardwareFailure, CoverMute::Unchanged};
    if (s.status1 & 0x40)
        return {&txt::CoverOpened, CoverMute::Muted};
    if (s.status2 & 0x01)
        return {&txt::ConfigurationInvalid, CoverMute::Unchanged};
    if (s.status1 & 0x18)
        return {&txt::MicrophoneFailed, CoverMute::Unchanged};
    if (s.status1 & 0x80)
        return {&txt::MemoryFull, CoverMute::Unchanged};
    if (s.status2 & 0x02)
        return {&txt::TestMode, CoverMute::Unchanged};
    if (s.status2 & 0x04)
        return {&txt::NotGraduated, CoverMute::Unchanged};
    if (s.status3 & 0x01)
        return {&txt::SanctionActive, CoverMute::Unchanged};
    return {&txt::OperatingCorrectly, CoverMute::NotMuted};
}

} // namespace lmt::client
