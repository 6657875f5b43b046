/*
 * Works out the level limit the limiter applies at a given moment. LimitReads lists the memory
 * spans to request. TakeAnswer unpacks each 89 answer, and Take stores the threshold or a day's
 * slot times or attenuations and marks that day in a bitmask. At finds the slot running today, or
 * slot 3 of the day before when today's first slot has not started. It subtracts that slot's
 * attenuation from the threshold.
 */
#include "LiveLimits.h"

#include <Commands.h>
#include <Conversions.h>

namespace lmt {

namespace {
// Thresholds the settings allow; anything else is not a threshold.
constexpr int kLowestThreshold = 70;
constexpr int kHighestThreshold = 120;

int DayIndexOf(const QDate& date) {
    // Sunday 7 % 7 = 0 and Monday stays 1, matching the Week's Sunday-first indices.
    return date.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7; here Sunday 0
}
} // namespace

int SlotAt(const DayRecord& day, int minuteOfDay) {
    int slot = 0;
    for (int s = 0; s < SlotsPerDay; ++s) {
        // A start outside 00:00..23:59 is skipped, so a slot with no valid time never becomes the
        // running one.
        if (day.Hour(s) > 23 || day.Minute(s) > 59)
            continue;
        // Slots are taken in index order, not sorted by time. With starts 08:00, 12:00 and 22:00,
        // minute 720 (12:00) gives slot 2, and 07:59 gives 0.
        if (day.Hour(s) * 60 + day.Minute(s) <= minuteOfDay)
            slot = s + 1;
    }
    return slot;
}

std::array<mem::Span, LiveLimits::ReadCount> LiveLimits::LimitReads() {
    std::array<mem::Span, ReadCount> reads{};
    reads[0] = mem::settings::FirstBlock;
    for (int k = 0; k < DaysPerWeek; ++k) {
        reads[size_t(1 + 2 * k)] = mem::SlotTimes.Record(k);
        reads[size_t(2 + 2 * k)] = mem::SlotAttenuations.Record(k);
    }
    return reads;
}

bool LiveLimits::Take(uint8_t area, int32_t address, const QByteArray& data) {
    if (area != mem::Area::External || data.isEmpty())
        return false;
    if (address == mem::settings::FirstBlock.address) {
        threshold = uint8_t(data[0]);
        return true;
    }
    const int32_t times = mem::SlotTimes.IndexOf(address);
    // An answer must start exactly at a record, so one that begins inside a record is refused. Six
    // bytes are the three hour/minute pairs.
    if (times >= 0 && address == mem::SlotTimes.Record(times).address && data.size() >= 6) {
        TakeSlotTimes(week, address, data);
        // The bit number is the week index; record 0 (Sunday) sets bit 0.
        timesKnown |= uint8_t(1u << ConvertNumberToDay(uint8_t(times + 1)));
        return true;
    }
    const int32_t atts = mem::SlotAttenuations.IndexOf(address);
    if (atts >= 0 && address == mem::SlotAttenuations.Record(atts).address && data.size() >= 3) {
        TakeSlotAttenuations(week, address, data);
        attenuationsKnown |= uint8_t(1u << ConvertNumberToDay(uint8_t(atts + 1)));
        return true;
    }
    return false;
}

bool LiveLimits::TakeAnswer(const LimiterMessage& m) {
    // count, bank, address high and low, then the count bytes read.
    if (m.Command() != Cmd::ReadAnswer || m.Length < 6 || m.Length > MaxPayload ||
        m.Length != 5 + m.Data[2])
        return false;
    const uint8_t bank = m.Data[3];
    if (bank < Bank::External1 || bank > Bank::External4)
        return false;
    const mem::AreaAddress where = mem::FromWire(bank, uint16_t(m.Data[4] << 8 | m.Data[5]));
    const QByteArray data(reinterpret_cast<const char*>(&m.Data[6]), m.Data[2]);
    return Take(where.area, where.address, data);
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
    // Today must be known even when yesterday's slot applies, because only today's start times
    // tell whether slot 1 has begun.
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
    // Attenuations above 30 are refused, so with a threshold of 70..120 the limit lies between 40
    // and 120. For example, 100 - 12 gives 88 dBA.
    if (limit.slotAttenuation > MaxSlotAttenuation)
        return std::nullopt;
    limit.dbA = *threshold - limit.slotAttenuation;
    return limit;
}

} // namespace lmt
