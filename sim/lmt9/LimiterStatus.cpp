/*
 * Models the limiter's live levels and builds its 86 status report from them. The copy of active
 * settings (area 1, 0-9) supplies the output level and microphone correction to the acoustic
 * model, as well as the threshold and the sanction timings; TakeOverSettings replaces it from
 * memory. Each change to the heard level goes through Track, which stamps the host clock when the
 * level crosses the threshold, and SanctionActive judges from those two stamps. Report combines
 * this with the cover, the latch, graduation and DST, read from memory.
 */
#include "LimiterStatus.h"

#include <lmt9/DeviceValues.h>
#include <lmt9/MemoryLayout.h>

#include <algorithm>
#include <cmath>

namespace lmt::sim {

namespace L = layout;

namespace {
double CodeToDb(uint8_t code) {
    // Level codes are half decibels around 192: 192 is 0.0 dB, 186 is -3.0 dB and 132 is -30.0 dB.
    return (int(code) - 192) / 2.0;
}
} // namespace

LimiterStatus::LimiterStatus(const Clock& host) : host_(host) {
    // Until TakeOverSettings runs, these values apply, with output level 192 (0 dB) rather than
    // the factory 186.
    active_ = {100, 192, 0, L::ConfigValid, 192, 132, 0, 30, 20, 10};
    SetMicLevel(DefaultRoomLevelDbA);
}

void LimiterStatus::TakeOverSettings(const MemoryImage& memory) {
    for (size_t i = 0; i < active_.size(); ++i)
        active_[i] = memory.External(int(i));
    Track();
}

void LimiterStatus::SetMicLevel(double dbA) {
    acoustics_.HearNow(dbA, CodeToDb(active_[L::OutputLevel]), CodeToDb(active_[L::MicCorrection]));
    Track();
}

void LimiterStatus::SetInputLevel(double db) {
    acoustics_.SetInputLevel(db);
    Track();
}

void LimiterStatus::SetRoomGain(double db) {
    acoustics_.SetRoomGain(db);
    Track();
}

void LimiterStatus::SetCoverOpen(bool open) {
    coverOpen_ = open;
}

LimiterStatus::Levels LimiterStatus::Compute() const {
    Levels l;
    l.heard =
        acoustics_.Heard(CodeToDb(active_[L::OutputLevel]), CodeToDb(active_[L::MicCorrection]));
    const double maxAttenuation = std::max(0.0, -CodeToDb(active_[L::MaxAttenuation]));
    // Example: a heard level of 106 dBA at threshold 100, with code 132 (30 dB allowed), gives 6
    // dB of attenuation and 100 dBA measured. Report then sends 192 - 12 = 180.
    l.attenuation = std::clamp(l.heard - Threshold(), 0.0, maxAttenuation);
    l.measured = l.heard - l.attenuation;
    return l;
}

void LimiterStatus::Track() {
    const bool over = Compute().heard > Threshold();
    // Only a crossing restamps a time. The very first call stamps even without a crossing, because
    // neither time is set yet.
    if (over == over_ && (overSince_.isValid() || underSince_.isValid()))
        return;
    over_ = over;
    (over ? overSince_ : underSince_) = host_.Now();
}

bool LimiterStatus::SanctionActive() const {
    const QDateTime now = host_.Now();
    // Time before sanction in half seconds, sanction duration in seconds.
    const qint64 before = active_[L::TimeBeforeSanction] * 500LL;
    const qint64 duration = active_[L::SanctionDuration] * 1000LL;
    if (over_)
        return overSince_.isValid() && overSince_.msecsTo(now) >= before;
    // After the level dropped, a sanction that had started runs its duration.
    if (!overSince_.isValid() || !underSince_.isValid())
        return false;
    // With 20 (10 s) before sanction and a 30 s duration, a level above the threshold for 12 s
    // starts a sanction, which then runs until 30 s after the level dropped.
    const bool started = overSince_.msecsTo(underSince_) >= before;
    return started && underSince_.msecsTo(now) < duration;
}

bool LimiterStatus::DaylightSaving(const MemoryImage& m) {
    const QDateTime now = m.Rtc().Now();
    for (int i = 0; i < L::DstRecords; ++i) {
        const int at = L::DstTable + 8 * i;
        // Erased records (FF) give year 2255, so they never match.
        if (2000 + m.External(at) != now.date().year())
            continue;
        const QDate startDate(now.date().year(), m.External(at + 1), m.External(at + 2));
        const QDate endDate(now.date().year(), m.External(at + 5), m.External(at + 6));
        if (!startDate.isValid() || !endDate.isValid() || m.External(at + 3) > 23 ||
            m.External(at + 7) > 24)
            return false;
        // The clock runs on standard time; the end hour is a summer-time hour.
        const QDateTime start(startDate, QTime(m.External(at + 3), 0), Qt::UTC);
        const QDateTime end =
            QDateTime(endDate, QTime(0, 0), Qt::UTC).addSecs(3600LL * (m.External(at + 7) - 1));
        return now >= start && now < end;
    }
    return false;
}

bool LimiterStatus::NotGraduated(const MemoryImage& m) {
    const uint8_t year = m.Internal(L::GraduationDate);
    if (year == 0xFF)
        return false; // graduation disabled
    const QDate until(2000 + year, m.Internal(L::GraduationDate + 1),
                      m.Internal(L::GraduationDate + 2));
    // On the graduation day itself the bit stays clear; only a later day sets it.
    return !until.isValid() || until < m.Rtc().Now().date();
}

std::array<uint8_t, 7> LimiterStatus::Report(const MemoryImage& m) const {
    const Levels l = Compute();
    uint8_t status1 = 0;
    if (coverOpen_ || m.Internal(L::CoverMuteLatch) != LatchReleased)
        status1 |= 0x40;
    uint8_t status2 = 0;
    if (m.External(L::ConfigMarker) != L::ConfigValid)
        status2 |= 0x01;
    if (NotGraduated(m))
        status2 |= 0x04;
    if (DaylightSaving(m))
        status2 |= 0x20;
    const uint8_t status3 = SanctionActive() ? 0x01 : 0x00;
    const int attenuationCode = 192 - int(std::lround(2 * l.attenuation));
    const int mic = int(std::lround(l.measured + acoustics_.NextNoise())) - 50;
    return {status1,
            status2,
            uint8_t(std::clamp(attenuationCode, 0, 255)),
            acoustics_.LeftCode(),
            acoustics_.RightCode(),
            uint8_t(std::clamp(mic, 0, 255)),
            status3};
}

} // namespace lmt::sim
