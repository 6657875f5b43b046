#pragma once

#include <QDate>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QTimeZone;

namespace lmt::client {

inline constexpr int DstRecordCount = 32;
// The hours the client writes: summer time starts at 2 and ends at 3.
inline constexpr uint8_t DstStartHour = 2;
inline constexpr uint8_t DstEndHour = 3;

// One year of the limiter's daylight-saving table.
struct DstRecord {
    int year = 0; // full year
    uint8_t startMonth = 0;
    uint8_t startDay = 0;
    uint8_t startHour = 0;
    uint8_t endMonth = 0;
    uint8_t endDay = 0;
    uint8_t endHour = 0;

    // Invalid when the bytes name no such day (31 April).
    QDate Start() const { return QDate(year, startMonth, startDay); }
    QDate End() const { return QDate(year, endMonth, endDay); }
    bool operator==(const DstRecord&) const = default;
};

// The 8 bytes of a record: year - 2000, start month, day, hour, year - 2000
// again, end month, day, hour.
using DstBytes = std::array<uint8_t, 8>;

// A record from its bytes; nothing when a month lies outside 1 to 12 or a day
// outside 1 to 31. The second year byte is not looked at.
std::optional<DstRecord> DecodeDstRecord(const DstBytes& bytes);
DstBytes EncodeDstRecord(const DstRecord& record);

// The dates on which a time zone's daylight saving starts and ends in a year,
// from its transitions; nothing when it has none that year, or when its summer
// runs over New Year (the southern half of the world), which one record of the
// table cannot hold.
std::optional<std::pair<QDate, QDate>> DaylightSavingDates(const QTimeZone& zone, int year);

// The table as the daylight-saving dialog holds it: 32 records in record
// order, each taken over when it arrives. A rejected record keeps the bytes
// it held, so that writing the table back never destroys what could not be
// shown.
class DaylightSavingTable {
public:
    void Clear();
    // Takes record `index` as read; false when it was rejected (or the index
    // is out of range).
    bool Take(int index, const DstBytes& bytes);
    bool Arrived(int index) const;
    bool Complete() const;

    const std::optional<DstRecord>& Record(int index) const { return records_.at(size_t(index)); }
    // The years of the valid records, ascending, each once.
    std::vector<int> Years() const;
    // The first valid record of a year, or -1.
    int IndexOfYear(int year) const;

    // The dialog's calendars: the year comes from the start date; start hour
    // 2, end hour 3. Nothing happens for a rejected record.
    void SetDates(int index, const QDate& start, const QDate& end);

    // Sets the start and end dates of every valid record from `fromYear` on
    // from the zone's rules; returns how many records the zone had dates for.
    int FillFromTimeZone(const QTimeZone& zone, int fromYear);

    // What record `index` is written back as: a valid record as it stands, a
    // rejected one with the bytes it was read with.
    DstBytes BytesToWrite(int index) const;

    // Equal valid records (what the dialog compares against its as-read copy).
    bool SameRecords(const DaylightSavingTable& other) const { return records_ == other.records_; }

private:
    std::array<std::optional<DstRecord>, DstRecordCount> records_{};
    std::array<DstBytes, DstRecordCount> read_{};
    std::array<bool, DstRecordCount> arrived_{};
};

} // namespace lmt::client
