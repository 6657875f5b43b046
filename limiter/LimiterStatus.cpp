/*
 * Reads an 86 frame into a LimiterStatus and ranks its status bits into one condition. Each result
 * also tells the caller whether to set, clear or keep its cover mute.
 */
#include "LimiterStatus.h"

#include <Commands.h>

namespace lmt {

std::optional<LimiterStatus> LimiterStatusFromMessage(const LimiterMessage& m) {
    // Length counts the command byte with the seven report bytes in Data[2]..Data[8], so 8 is the
    // least that holds a full report.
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

StatusEvaluation EvaluateStatus(const LimiterStatus& s) {
    using C = StatusCondition;
    // The order of the tests is the ranking. A report with power bit 0x01 and cover bit 0x40 both
    // set gives PowerSupplyDefective and leaves the mute unchanged.
    if (s.status1 & 0x07)
        return {C::PowerSupplyDefective, CoverMute::Unchanged};
    if ((s.status1 & 0x20) || (s.status2 & 0x10))
        return {C::VcaFailed, CoverMute::Unchanged};
    if (s.status2 & 0x08)
        return {C::HardwareFailure, CoverMute::Unchanged};
    if (s.status1 & 0x40)
        return {C::CoverOpened, CoverMute::Muted};
    if (s.status2 & 0x01)
        return {C::ConfigurationInvalid, CoverMute::Unchanged};
    if (s.status1 & 0x18)
        return {C::MicrophoneFailed, CoverMute::Unchanged};
    if (s.status1 & 0x80)
        return {C::MemoryFull, CoverMute::Unchanged};
    if (s.status2 & 0x02)
        return {C::TestMode, CoverMute::Unchanged};
    if (s.status2 & 0x04)
        return {C::NotGraduated, CoverMute::Unchanged};
    if (s.status3 & 0x01)
        return {C::SanctionActive, CoverMute::Unchanged};
    // Only a report with every tested bit clear reaches this line, so only it releases the cover
    // mute.
    return {C::OperatingCorrectly, CoverMute::NotMuted};
}

} // namespace lmt
