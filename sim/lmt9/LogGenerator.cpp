#include "LogGenerator.h"

#include <lmt9/FactoryImage.h>
#include <lmt9/MemoryLayout.h>

#include <QLoggingCategory>

#include <algorithm>
#include <vector>

namespace lmt::sim {

Q_LOGGING_CATEGORY(lcLog, "lmt.sim.log", QtInfoMsg)

namespace L = layout;

LogGenerator::LogGenerator(uint32_t seed, const QDate& today)
    : rng_(seed, 0x9E3779B9u), today_(today) {}

int LogGenerator::Range(int lo, int hi) {
    return lo + int(rng_.Next() % uint32_t(hi - lo + 1));
}

void LogGenerator::Fill(MemoryImage& m, int days) {
    days = std::clamp(days, 0, MaxDays);
    ClearLog(m);
    if (days == 0)
        return;

    // Start somewhere in each ring so that the rings wrap like in a limiter
    // that has been logging for a while.
    const int firstToc = Range(0, L::TocRecords - 1);
    const int firstEvent = Range(0, L::EventRecords - 1);
    // The sample ring's end falls inside the log: one of the days runs over
    // it, as in a limiter that has logged for a few months.
    // Every day logs at least 30 minutes, so this always lies inside the log.
    const int firstSample = L::RingSamples - Range(1, 30 * days);
    int eventIndex = firstEvent;
    int sampleIndex = firstSample;
    int eventStart = -1;
    for (int d = 0; d < days; ++d) {
        if (eventIndex > L::EventRecords - L::MaxEventsPerDay)
            eventIndex = 0;
        if (eventStart < 0)
            eventStart = eventIndex;
        FillDay(m, today_.addDays(d - days), (firstToc + d) % L::TocRecords, eventIndex,
                sampleIndex);
    }
    const int samples = (sampleIndex - firstSample + L::RingSamples) % L::RingSamples;
    const int lastSample = (firstSample + std::max(samples, 1) - 1) % L::RingSamples;
    m.PutExternal(L::EventStart, {uint8_t(eventStart >> 8), uint8_t(eventStart),
                                  uint8_t(eventIndex >> 8), uint8_t(eventIndex)});
    m.PutExternal24(L::FirstSample, uint32_t(firstSample));
    m.PutExternal24(L::LastSample, uint32_t(lastSample));
    m.SetExternal(L::FirstFat, uint8_t(firstToc));
    m.SetExternal(L::LastFat, uint8_t((firstToc + days) % L::TocRecords));
    qCDebug(lcLog) << days << "days," << samples << "samples from ring index" << firstSample;
}

int LogGenerator::LimitAt(const MemoryImage& m, const QDate& date, int minute) const {
    // The limit in force: the threshold minus the attenuation of the time slot
    // that has started; before the first, the previous day's last.
    const int day = date.dayOfWeek() % 7; // 0 Sunday
    const int previous = (day + 6) % 7;
    int attenuation = m.External(L::SlotAttenuations + 4 * previous + 2);
    for (int k = 0; k < 3; ++k) {
        const int start = m.External(L::SlotTimes + 8 * day + 2 * k) * 60 +
                          m.External(L::SlotTimes + 8 * day + 2 * k + 1);
        if (minute >= start)
            attenuation = m.External(L::SlotAttenuations + 4 * day + k);
    }
    return m.External(L::Threshold) - attenuation;
}

int LogGenerator::LevelAt(int minute, int limit) {
    // A venue: background and rehearsals by day, the room filling from
    // five, music from eight that swells towards the limit and now and
    // then goes over it.
    if (minute < 17 * 60)
        return limit - 28 + Range(-3, 3);
    if (minute < 20 * 60)
        return limit - 20 + (minute - 17 * 60) / 12 + Range(-3, 3);
    const int swell = (minute % 40 < 20 ? minute % 20 : 20 - minute % 20) / 4; // 0..5
    const int burst = Range(0, 24) == 0 ? Range(3, 7) : 0;
    return limit - 5 + swell + burst + Range(-2, 2);
}

void LogGenerator::FillDay(MemoryImage& m, const QDate& date, int tocIndex, int& eventIndex,
                           int& sampleIndex) {
    // One to three periods with the limiter on: morning, afternoon, evening.
    std::vector<Period> periods;
    const int count = Range(1, 3);
    const int windows[3][2] = {{8 * 60, 12 * 60}, {13 * 60, 18 * 60}, {19 * 60, 24 * 60 - 1}};
    const int skip = count == 3 ? -1 : Range(0, 2); // which window stays empty
    for (int w = 0; w < 3 && int(periods.size()) < count; ++w) {
        if (w == skip && count < 3)
            continue;
        const int start = windows[w][0] + Range(0, 45);
        const int end = std::min(windows[w][1], start + Range(60, windows[w][1] - start));
        periods.push_back({start, std::max(30, end - start)});
    }
    if (periods.empty())
        periods.push_back({20 * 60, 180});

    std::vector<Event> events;
    std::vector<int> over; // minutes whose level passed the limit
    int samples = 0;
    for (size_t p = 0; p < periods.size(); ++p) {
        const Period& period = periods[p];
        const auto pointer = uint32_t(sampleIndex);
        events.push_back({period.start, PoweredUp, 0, 0, 0});
        events.push_back({period.start, Active, uint8_t(pointer >> 16), uint8_t(pointer >> 8),
                          uint8_t(pointer)});
        for (int i = 0; i < period.length; ++i) {
            const int minute = period.start + i;
            const int limit = LimitAt(m, date, minute);
            const int avg = std::clamp(LevelAt(minute, limit), 50, 177);
            const int peak = std::clamp(avg + Range(2, 12), 50, 177);
            if (avg > limit && over.size() < 8 && (over.empty() || minute - over.back() >= 20))
                over.push_back(minute);
            const int at = L::SampleRing + 2 * sampleIndex;
            m.SetExternal(at, uint8_t((avg - 50) * 2 + Range(0, 1)));
            m.SetExternal(at + 1, uint8_t((peak - 50) * 2 + Range(0, 1)));
            sampleIndex = (sampleIndex + 1) % L::RingSamples;
            ++samples;
        }
    }
    // Status, cover and sanction events inside the periods: every day logs
    // every kind at least once.
    auto inside = [&](size_t p) {
        const Period& period = periods[p];
        return period.start + Range(1, period.length - 1);
    };
    const Period& first = periods.front();
    events.push_back({std::min(first.start + 1, first.start + first.length - 1), Status, 0, 0, 0});
    // Errors, some with bits beyond their text (an error code line follows).
    const uint8_t errors[][2] = {{0x08, 0}, {0x01, 0},    {0x40, 0},    {0, 0x04},
                                 {0, 0x01}, {0x80, 0},    {0x41, 0},    {0x28, 0},
                                 {0, 0x05}, {0x18, 0x10}, {0x00, 0x02}, {0x89, 0}};
    const int errorCount = Range(0, 2) == 0 ? Range(1, 2) : 0;
    for (int k = 0; k < errorCount; ++k) {
        const auto& e = errors[Range(0, int(std::size(errors)) - 1)];
        events.push_back({inside(0), Status, e[0], e[1], uint8_t(Range(0, 3))});
    }
    events.push_back({inside(size_t(Range(0, int(periods.size()) - 1))), CoverOpened, 0, 0, 0});
    // A sanction where the level went over the limit, ended a minute or two
    // later; a day that never went over had one for a peak anyway.
    if (over.empty())
        over.push_back(inside(periods.size() - 1));
    for (int minute : over) {
        const uint8_t mode = Range(0, 3) == 0 ? 3 : 1; // live mode now and then
        events.push_back({minute, Sanction, uint8_t(Range(0, 59)), mode, 0});
        int periodEnd = minute;
        for (const Period& p : periods)
            if (minute >= p.start && minute < p.start + p.length)
                periodEnd = p.start + p.length - 1;
        const int endMinute = std::min(minute + Range(1, 2), periodEnd);
        events.push_back({endMinute, Sanction, uint8_t(Range(0, 59)), 0, 0});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.minute < b.minute; });
    if (int(events.size()) > L::MaxEventsPerDay)
        events.resize(L::MaxEventsPerDay);

    const int firstEvent = eventIndex;
    for (const Event& e : events) {
        const int at = L::EventTable + L::EventSize * eventIndex;
        m.PutExternal(at, {uint8_t(e.kind << 5 | ((date.year() - 2003) & 0x1F)),
                           uint8_t(date.month()), uint8_t(date.day()), uint8_t(e.minute / 60),
                           uint8_t(e.minute % 60), e.b5, e.b6, e.b7});
        eventIndex = (eventIndex + 1) % L::EventRecords;
    }
    m.PutExternal(L::Toc + 8 * tocIndex,
                  {uint8_t(date.year() - 2000), uint8_t(date.month()), uint8_t(date.day()),
                   uint8_t(firstEvent >> 8), uint8_t(firstEvent), uint8_t(events.size()),
                   uint8_t(samples >> 8), uint8_t(samples)});
}

} // namespace lmt::sim
