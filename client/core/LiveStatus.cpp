#include <core/LiveStatus.h>

#include <core/ClientCore.h>
#include <core/ClientTexts.h>

#include <Clock.h>
#include <Commands.h>
#include <Conversions.h>
#include <MemoryMap.h>

namespace lmt::client {

namespace {
// Thresholds the settings dialog allows; anything else is not a threshold.
constexpr int kLowestThreshold = 70;
constexpr int kHighestThreshold = 120;

int DayIndexOf(const QDate& date) {
    return date.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7; here Sunday 0
}
} // namespace

int SlotAt(const DayRecord& day, int minuteOfDay) {
    int slot = 0;
    for (int s = 0; s < SlotsPerDay; ++s) {
        if (day.Hour(s) > 23 || day.Minute(s) > 59)
            continue;
        if (day.Hour(s) * 60 + day.Minute(s) <= minuteOfDay)
            slot = s + 1;
    }
    return slot;
}

bool LiveLimits::Take(const MemoryAnswer& a) {
    const int32_t address = a.LinearAddress();
    if (a.Area() != mem::Area::External || a.data.isEmpty())
        return false;
    if (address == mem::settings::FirstBlock.address) {
        threshold = a.Byte(0);
        return true;
    }
    const int32_t times = mem::SlotTimes.IndexOf(address);
    if (times >= 0 && address == mem::SlotTimes.Record(times).address && a.count >= 6) {
        TakeSlotTimes(week, address, a.data);
        timesKnown |= uint8_t(1u << ConvertNumberToDay(uint8_t(times + 1)));
        return true;
    }
    const int32_t atts = mem::SlotAttenuations.IndexOf(address);
    if (atts >= 0 && address == mem::SlotAttenuations.Record(atts).address && a.count >= 3) {
        TakeSlotAttenuations(week, address, a.data);
        attenuationsKnown |= uint8_t(1u << ConvertNumberToDay(uint8_t(atts + 1)));
        return true;
    }
    return false;
}

std::optional<LimitInForce> LiveLimits::At(const QDateTime& now) const {
    if (!threshold || *threshold < kLowestThreshold || *threshold > kHighestThreshold ||
        !now.isValid())
        return std::nullopt;
    const int today = DayIndexOf(now.date());
    const int yesterday = PreviousDayIndex(today);
    auto known = [this](int day) {
        return (timesKnown >> day & 1) && (attenuationsKnown >> day & 1);
    };
    if (!known(today))
        return std::nullopt;
    LimitInForce limit;
    const int slot = SlotAt(week[size_t(today)], now.time().hour() * 60 + now.time().minute());
    if (slot == 0) {
        if (!known(yesterday))
            return std::nullopt;
        limit.slot = SlotsPerDay;
        limit.previousDay = true;
        limit.slotAttenuation = week[size_t(yesterday)].Attenuation(SlotsPerDay - 1);
    } else {
        limit.slot = slot;
        limit.slotAttenuation = week[size_t(today)].Attenuation(slot - 1);
    }
    if (limit.slotAttenuation > MaxSlotAttenuation)
        return std::nullopt;
    limit.dbA = *threshold - limit.slotAttenuation;
    return limit;
}

LiveReading ReadingFromStatus(const LimiterStatus& s, bool muted,
                              const std::optional<LimitInForce>& limit) {
    LiveReading r;
    r.source = LiveReading::Source::Limiter;
    r.levelDbA = s.microphone + 50;
    r.attenuationDb = s.attenuation < 192 ? (192 - s.attenuation) / 2.0 : 0.0;
    r.limit = limit;
    r.sanction = s.status3 & 0x01;
    r.coverOpen = s.status1 & 0x40;
    r.muted = muted;
    const LanguageEntry* text = EvaluateLimiterStatus(s).text;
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
    const auto& first = mem::settings::FirstBlock;
    core_.GetDataFromEEPROM(first.area, first.address, uint8_t(first.size));
    for (int k = 0; k < DaysPerWeek; ++k) {
        const mem::Span times = mem::SlotTimes.Record(k);
        const mem::Span atts = mem::SlotAttenuations.Record(k);
        core_.GetDataFromEEPROM(times.area, times.address, uint8_t(times.size));
        core_.GetDataFromEEPROM(atts.area, atts.address, uint8_t(atts.size));
    }
}

void LiveStatus::OnAnswer(const MemoryAnswer& a) {
    if (!limits_.Take(a))
        return;
    --outstanding_;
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
    asked_ = false;
    outstanding_ = 0;
    limits_ = LiveLimits{};
    lastStatus_.reset();
    reading_ = LiveReading{};
    Q_EMIT Changed(reading_);
}

} // namespace lmt::client
