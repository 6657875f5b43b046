/*
 * Follows the limiter's status poll for the live view. Each status report becomes a LiveReading
 * with the limit in force now, a display unit's report replaces it, and losing the devices or the
 * connection clears it; each of these emits Changed. The limits come from a batch of memory reads,
 * made the first time a status arrives with a limiter present and again when ReInit is queued.
 * Answers on three memory routes are taken only while reads are outstanding.
 */
#include <core/LiveStatus.h>

#include <core/ClientCore.h>
#include <core/ClientTexts.h>

#include <Clock.h>
#include <Commands.h>
#include <Conversions.h>
#include <MemoryMap.h>

namespace lmt::client {

LiveReading ReadingFromStatus(const LimiterStatus& s, bool muted,
                              const std::optional<LimitInForce>& limit) {
    LiveReading r;
    r.source = LiveReading::Source::Limiter;
    r.levelDbA = s.LevelDbA();
    r.attenuationDb = s.AttenuationDb();
    r.limit = limit;
    r.sanction = s.Sanction();
    r.coverOpen = s.CoverOpen();
    r.muted = muted;
    const LanguageEntry* text = EvaluateLimiterStatus(s).text;
    // Faults and states go into notice, but not the normal text, the cover or a sanction, which
    // the reading shows through its own fields.
    if (text != &txt::OperatingCorrectly && text != &txt::CoverOpened &&
        text != &txt::SanctionActive)
        r.notice = text;
    return r;
}

LiveStatus::LiveStatus(ClientCore& core, const Clock& clock, QObject* parent)
    : QObject(parent), core_(core), clock_(clock) {
    connect(&core_, &ClientCore::LimiterStatusArrived, this, &LiveStatus::OnStatus);
    connect(&core_, &ClientCore::DisplayStatusArrived, this, &LiveStatus::OnDisplay);
    connect(&core_, &ClientCore::DevicesLost, this, &LiveStatus::Forget);
    connect(&core_, &ClientCore::Disconnected, this, &LiveStatus::Forget);
    connect(&core_, &ClientCore::CommandQueued, this, [this](uint8_t command) {
        // "Activate changes": the limiter runs with what was stored.
        if (command == Cmd::ReInit && core_.LimiterPresent())
            ReadLimits();
    });
    const auto active = [this] { return outstanding_ > 0; };
    const auto deliver = [this](const MemoryAnswer& a) { OnAnswer(a); };
    for (MemoryRoute route : {MemoryRoute::SettingsFirstBlock, MemoryRoute::TimeSlotTimes,
                              MemoryRoute::TimeSlotAttenuations})
        core_.Dispatch().AddMemoryConsumer(route, this, active, deliver);
}

void LiveStatus::ReadLimits() {
    asked_ = true;
    outstanding_ = LimitReads;
    for (const mem::Span& read : LiveLimits::LimitReads())
        core_.GetDataFromEEPROM(read.area, read.address, uint8_t(read.size));
}

void LiveStatus::OnAnswer(const MemoryAnswer& a) {
    // Answers that LiveLimits does not recognise are ignored and leave the count alone.
    if (!limits_.Take(uint8_t(a.Area()), a.LinearAddress(), a.data))
        return;
    --outstanding_;
    // Before the first status there is no reading to refresh; the next status picks up the limits.
    if (lastStatus_) {
        reading_.limit = limits_.At(clock_.Now());
        Q_EMIT Changed(reading_);
    }
}

void LiveStatus::OnStatus(const LimiterStatus& status) {
    // Reports of other clients' polls can come before our limiter answered.
    if (!asked_ && core_.LimiterPresent())
        ReadLimits();
    lastStatus_ = status;
    reading_ = ReadingFromStatus(status, core_.CoverMuted(), limits_.At(clock_.Now()));
    Q_EMIT Changed(reading_);
}

void LiveStatus::OnDisplay(const DisplayStatusRecord& record) {
    reading_ = LiveReading{};
    reading_.source = LiveReading::Source::Display;
    reading_.displayState = DisplayStateEntry(record.stateCode);
    reading_.displayMicrophone = record.microphoneConnected;
    Q_EMIT Changed(reading_);
}

void LiveStatus::Forget() {
    // With asked_ cleared, the next status with a limiter present reads the limits again.
    asked_ = false;
    outstanding_ = 0;
    limits_ = LiveLimits{};
    lastStatus_.reset();
    reading_ = LiveReading{};
    Q_EMIT Changed(reading_);
}

} // namespace lmt::client
