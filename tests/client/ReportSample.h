#pragma once
// Hand-made logged days for the evidence report's tests: events as the
// limiter writes them and one level per minute from a start time.

#include <core/EventLog.h>
#include <core/ReportDay.h>

#include <QTimeZone>

#include <cmath>
#include <optional>
#include <vector>

namespace lmt::test::report {

using namespace lmt::client;

inline const QTimeZone Utc = QTimeZone::utc();

inline uint8_t Byte(double dba) {
    return uint8_t(std::lround((dba - 50) * 2));
}

inline LogEvent Event(const QDate& date, EventKind kind, int minute, uint8_t b5 = 0, uint8_t b6 = 0,
                      uint8_t b7 = 0) {
    const uint8_t record[8] = {uint8_t(int(kind) << 5 | (date.year() - 2003)),
                               uint8_t(date.month()),
                               uint8_t(date.day()),
                               uint8_t(minute / 60),
                               uint8_t(minute % 60),
                               b5,
                               b6,
                               b7};
    return DecodeEventRecord(QByteArrayView(reinterpret_cast<const char*>(record), 8));
}

inline LogEvent Active(const QDate& date, int minute, uint32_t pointer) {
    return Event(date, EventKind::Active, minute, uint8_t(pointer >> 16), uint8_t(pointer >> 8),
                 uint8_t(pointer));
}

// A day logged from `start` (a clock minute) on: one level per sample, nothing
// for a sample that never arrived.
struct DayMaker {
    DayInput day;
    DayPart part;

    DayMaker(const QDate& date, int start, const std::vector<std::optional<double>>& levels,
             const DayLimits& limits = Flat(100)) {
        day.date = date;
        day.limits = limits;
        day.limitsKnown = true;
        part.toc = {date, 0, 1, int(levels.size())};
        part.events = {Active(date, start, 5000)};
        for (const auto& l : levels) {
            part.samples.push_back({Byte(l.value_or(60)), Byte(l.value_or(60) + 6)});
            part.read.push_back(l.has_value());
        }
    }
    static DayLimits Flat(int threshold) {
        DayLimits l;
        l.threshold = threshold;
        l.slotStart = {24 * 60, 24 * 60, 24 * 60};
        return l;
    }
    ReportDay Build(const QTimeZone& zone = Utc) {
        DayInput d = day;
        d.parts = {part};
        return BuildReportDay(d, zone, 0);
    }
};

inline std::vector<std::optional<double>> Levels(int count, double dba) {
    return std::vector<std::optional<double>>(size_t(count), dba);
}

} // namespace lmt::test::report
