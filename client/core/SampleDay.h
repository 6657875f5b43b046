#pragma once

#include <core/EventLog.h>
#include <core/MemoryBlock.h>

#include <MemoryMap.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lmt::client {

// One logged day of level samples (one per minute, average and peak) and the
// limit in force, read from the limiter and laid out for the graph, the export
// and lmtctl. Pure functions and plain data.

// The sample ring's length in samples: reading, relative indexes and the
// drawing all count with it.
inline constexpr int32_t RingLength = mem::RingSamples;

// A level byte in whole dBA: byte / 2 + 50, halves to the even neighbour.
int SampleLevel(uint8_t byte);

// The reads of a day's samples from ring position `first`: four samples per
// read, the last one partly past the day. A read never spans two banks of the
// ring, so a day across a bank boundary or the ring's end takes a shorter read
// there and goes on at the next bank.
std::vector<mem::Span> SampleReads(uint32_t first, int count);

// The limit in force over a day: threshold minus the attenuation of the time
// slot that has started (before slot 1: the previous day's slot 3).
struct DayLimits {
    int threshold = 0;
    std::array<int, 3> slotStart{}; // minutes of the day
    std::array<int, 3> attenuation{};
    int previousAttenuation = 0;
    bool operator==(const DayLimits&) const = default;
};

// The four reads for the weekday (0 Sunday .. 6 Saturday): its slot start
// times, its attenuations, the previous day's slot-3 attenuation, the
// threshold.
std::vector<mem::Span> LimitReads(int weekday);
// Takes one of those reads' answers; false when the block is none of them.
bool TakeLimitBlock(DayLimits& limits, int weekday, const MemoryBlock& block);
// The limit at a minute of the day.
int LimitAt(const DayLimits& limits, int minute);

struct Sample {
    int average = 0;
    int peak = 0;
    bool valid = false;
    bool operator==(const Sample&) const = default;
};

// The samples of one day by their place in the day (ring position minus the
// first pointer). Only the day's own samples are kept: what a last read brings
// from beyond the day, or a second answer, is not stored.
class SampleStore {
public:
    void Reset(uint32_t first, int count);
    // The samples of one answer; returns how many were stored.
    int Take(const MemoryBlock& block);
    int Stored() const { return stored_; }
    int Count() const { return int(samples_.size()); }
    const std::vector<Sample>& Samples() const { return samples_; }
    // The level bytes as read (average, peak), by the same places: the
    // evidence report keeps the limiter's half decibels.
    const std::vector<std::array<uint8_t, 2>>& Bytes() const { return bytes_; }

private:
    uint32_t first_ = 0;
    int stored_ = 0;
    std::vector<Sample> samples_;
    std::vector<std::array<uint8_t, 2>> bytes_;
};

// A point of the graph: x is minute / 60 hours.
struct GraphPoint {
    int minute = 0;
    double level = 0;
    bool operator==(const GraphPoint&) const = default;
};

// The four series of the graph.
struct DayGraph {
    std::vector<GraphPoint> average; // "Microphone dBA", with 0 across the gaps
    std::vector<GraphPoint> peak;    // "Microphone peak", with 0 across the gaps
    std::vector<GraphPoint> moving;  // the 15-sample moving average
    std::vector<GraphPoint> limit;   // minutes 0 to 1440
    bool inconsistent = false;       // a period started before the previous one ended
    int lastMinute = 0;              // the largest x of all series, in minutes
};

inline constexpr int MovingAverageLength = 15;

// Lays a day out along the day: the samples follow each active period from its
// start time; between periods the limiter was off and the levels are 0 at
// every minute from the end of one to the start of the next.
DayGraph DrawDay(const std::vector<Sample>& samples, const std::vector<ActivePeriod>& periods,
                 const DayLimits& limits);

// The unbroken stretches of a series as drawn: a line runs only between
// logged minutes that follow each other, so it breaks where the limiter was
// off (the zero points of a gap are left out) or a minute was not read. At
// most maxRuns stretches: past that the rest is drawn as one, since a chart of
// hundreds of broken pieces is no easier to read and far slower to draw.
std::vector<std::vector<GraphPoint>> LineRuns(const std::vector<GraphPoint>& points,
                                              size_t maxRuns = 200);

// One logged minute of the export: gap points are left out.
struct ExportRow {
    int minute = 0;
    int average = 0;
    int peak = 0;
    std::optional<int> limit; // none past the end of the day
    bool operator==(const ExportRow&) const = default;
};

std::vector<ExportRow> ExportRows(const DayGraph& graph);
// "h:mm" of a minute of the day.
QString MinuteText(int minute);

// The export file: title, "Stored at: " line, empty line, "Date: " line, the
// column header and one line per row, columns padded to 15 characters, CR LF.
// The headings of the text export's five columns in a language.
QStringList ExportColumns(int language);

struct ExportHeader {
    QString title;    // "LMT9 Sample data export"
    QString storedAt; // "Stored at: " and today
    QString date;     // "Date: " and the day
    // The headings of the columns, read by people (the CSV export keeps its own).
    QStringList columns = ExportColumns(0);
};
// The header in a language, with today and the day's text in the locale's names.
ExportHeader MakeExportHeader(const QDate& today, const QDate& day, const QLocale& locale,
                              int language);
QByteArray ExportText(const ExportHeader& header, const std::vector<ExportRow>& rows);
// minute,time,average_dba,peak_dba,limit_dba and one line per row (LF).
QByteArray CsvText(const std::vector<ExportRow>& rows);

} // namespace lmt::client
