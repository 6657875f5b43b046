#pragma once

#include <MemoryMap.h>

#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lmt::client {

// The limiter's log as the client reads it: the table of contents (one record
// per logged day), the day's event records and the lines of the event list.
// Pure functions; the event log window, lmtctl and the tests share them.

inline constexpr int MaxEventsPerDay = 64;
inline constexpr int MaxSamplesPerDay = 1440;

// One used record of the table of contents.
struct TocEntry {
    QDate date;
    int firstEvent = 0;  // index in the event table
    int eventCount = 0;  // at most 64
    int sampleCount = 0; // at most 1440
    bool operator==(const TocEntry&) const = default;
};

// A record of 8 bytes: nothing for a zero month or day or an impossible date.
std::optional<TocEntry> DecodeTocRecord(QByteArrayView record);
// The used records, oldest first (days of the same date keep their order).
std::vector<TocEntry> SortToc(std::vector<TocEntry> entries);
// The day as the day box lists it: "Sun 4 January 2004" in the locale's names.
QString TocText(const QDate& date, const QLocale& locale);
// A date in words: "Sunday 4 January 2004" (printout, export, graph title).
QString LongDateText(const QDate& date, const QLocale& locale);
// The reads of a day's events, one record each. The table is a ring: a day
// that starts near its end continues at its start, never past 0xFFFF.
std::vector<mem::Span> EventReads(const TocEntry& entry);

enum class EventKind : uint8_t { Active, PoweredUp, Status, CoverOpened, Sanction, Illegal };

struct LogEvent {
    EventKind kind = EventKind::Illegal;
    int year = 0; // for an illegal record: the first byte as it was
    uint8_t month = 0, day = 0, hour = 0, minute = 0;
    uint8_t b5 = 0, b6 = 0, b7 = 0;
    std::array<uint8_t, 8> raw{};
    // Sorts the day: date and time with a seconds value (1 for an active
    // event, so it follows the power-up of the same minute; the seconds of a
    // sanction). 0 for an illegal record, which lists first.
    int64_t stamp = 0;
};

// Decodes one record of 8 bytes (a shorter one is taken as illegal data).
// Records with impossible month, day, hour or minute, and those of the kinds
// 5 to 7 the limiter does not write, are illegal data.
LogEvent DecodeEventRecord(QByteArrayView record);

// One "active" event: the limiter started logging samples at ring position
// `pointer` at `minute` of the day.
struct ActivePeriod {
    uint32_t pointer = 0;
    int minute = 0;
    bool operator==(const ActivePeriod&) const = default;
};

enum class LineColour { Black, Blue, Red, Fuchsia };

struct EventLine {
    QString text;
    LineColour colour = LineColour::Black;
    int size = 8;
    bool bold = false;
    // An error of the limiter: windows show it in red whatever its colour.
    bool error = false;
    // Beside an error code: what its known bits mean, in the list's language.
    QString meaning;
    bool operator==(const EventLine&) const = default;
};

struct EventList {
    std::vector<EventLine> lines;
    std::vector<ActivePeriod> periods; // in time order
};

// What the known bits of a status event's b5 and b6 mean, joined with ", ";
// empty when none is known.
QString ErrorCodeMeaning(uint8_t b5, uint8_t b6, int language);

// The event list of a day: the events sorted by time, one or two lines each,
// and "Memory full..." after a full day of 64 events. serviceMode adds the
// error code to every status event.
EventList BuildEventList(std::vector<LogEvent> events, bool serviceMode, int language);

} // namespace lmt::client
