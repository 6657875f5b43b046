/*
 * Converts the limiter's 8-byte daylight-saving records to and from dates, and keeps the dialog's
 * 32-record table. Take stores each record as it is read: the raw bytes and either the decoded
 * record or nothing when decoding rejects it. SetDates and FillFromTimeZone change only decoded
 * records. BytesToWrite re-encodes each valid record and returns each rejected one with its
 * original bytes. SummerTimeDates derives a year's summer-time start and end from a QTimeZone's
 * transitions.
 */
#include <core/DaylightSavingTable.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace lmt::client {

namespace {
bool ValidMonth(uint8_t m) {
    return m >= 1 && m <= 12;
}
bool ValidDay(uint8_t d) {
    return d >= 1 && d <= 31;
}
bool InRange(int index) {
    return index >= 0 && index < DstRecordCount;
}
} // namespace

// Checks the month and day of both halves. The year comes from the first byte only: 25 gives 2025.
std::optional<DstRecord> DecodeDstRecord(const DstBytes& b) {
    if (!ValidMonth(b[1]) || !ValidDay(b[2]) || !ValidMonth(b[5]) || !ValidDay(b[6]))
        return std::nullopt;
    return DstRecord{2000 + b[0], b[1], b[2], b[3], b[5], b[6], b[7]};
}

// Writes the year byte twice. The year is cut to 8 bits, so only 2000 to 2255 encode back to the
// same year; 2025 becomes 25.
DstBytes EncodeDstRecord(const DstRecord& r) {
    const auto year = uint8_t(r.year - 2000);
    return {year, r.startMonth, r.startDay, r.startHour, year, r.endMonth, r.endDay, r.endHour};
}

std::optional<std::pair<QDate, QDate>> SummerTimeDates(const QTimeZone& zone, int year) {
    if (!zone.isValid() || !zone.hasTransitions())
        return std::nullopt;
    // The interval covers the whole calendar year in UTC, so the transitions of both ends of
    // summer fall inside it for a northern zone.
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    // Summer is the part of the year with a larger offset than New Year has.
    // (Some zones call their winter the daylight-saving time; the offsets say
    // which part is summer whatever the names.)
    const int winter = zone.offsetFromUtc(from);
    std::optional<QDate> start, end;
    // Example: a zone at +1 h on New Year that switches to +2 h at 01:00 UTC in March gives start
    // = that day (02:00 on the winter clock). The later return to +1 h gives end. In a southern
    // zone New Year is already summer, so no transition exceeds "winter", start stays empty and
    // the result is nothing.
    for (const QTimeZone::OffsetData& t : zone.transitions(from, to)) {
        // The date on the limiter's clock, which stays on winter time.
        const QDate date = t.atUtc.addSecs(winter).date();
        if (!start && t.offsetFromUtc > winter)
            start = date;
        else if (start && !end && t.offsetFromUtc <= winter)
            end = date;
    }
    if (!start || !end)
        return std::nullopt;
    return std::make_pair(*start, *end);
}

// Resets records, raw bytes and arrival flags together, so a new read starts with nothing arrived.
void DaylightSavingTable::Clear() {
    *this = DaylightSavingTable{};
}

// The record counts as arrived and its bytes are kept even when decoding rejects it, so Complete
// and BytesToWrite still cover it.
bool DaylightSavingTable::Take(int index, const DstBytes& bytes) {
    if (!InRange(index))
        return false;
    const auto i = size_t(index);
    arrived_[i] = true;
    read_[i] = bytes;
    records_[i] = DecodeDstRecord(bytes);
    return records_[i].has_value();
}

bool DaylightSavingTable::Arrived(int index) const {
    return InRange(index) && arrived_[size_t(index)];
}

// True once all 32 indices have arrived, rejected ones included.
bool DaylightSavingTable::Complete() const {
    return std::all_of(arrived_.begin(), arrived_.end(), [](bool a) { return a; });
}

// Sorting before std::unique is needed because unique removes only adjacent duplicates.
std::vector<int> DaylightSavingTable::Years() const {
    std::vector<int> years;
    for (const auto& r : records_)
        if (r)
            years.push_back(r->year);
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    return years;
}

// Records are scanned from index 0, so with duplicate years the lowest index wins.
int DaylightSavingTable::IndexOfYear(int year) const {
    for (int i = 0; i < DstRecordCount; ++i)
        if (records_[size_t(i)] && records_[size_t(i)]->year == year)
            return i;
    return -1;
}

// The year is taken from start; end's year is ignored, and its month and day are stored under the
// start year.
void DaylightSavingTable::SetDates(int index, const QDate& start, const QDate& end) {
    if (!InRange(index) || !records_[size_t(index)] || !start.isValid() || !end.isValid())
        return;
    DstRecord& r = *records_[size_t(index)];
    r.year = start.year();
    r.startMonth = uint8_t(start.month());
    r.startDay = uint8_t(start.day());
    r.startHour = DstStartHour;
    r.endMonth = uint8_t(end.month());
    r.endDay = uint8_t(end.day());
    r.endHour = DstEndHour;
}

// Records before fromYear, rejected records and years without dates are left as they are. An
// invalid zone fills nothing and returns 0.
int DaylightSavingTable::FillFromTimeZone(const QTimeZone& zone, int fromYear) {
    int filled = 0;
    for (int i = 0; i < DstRecordCount; ++i) {
        const auto& r = records_[size_t(i)];
        if (!r || r->year < fromYear)
            continue;
        if (const auto dates = SummerTimeDates(zone, r->year)) {
            SetDates(i, dates->first, dates->second);
            ++filled;
        }
    }
    return filled;
}

// std::array::at throws std::out_of_range for an index outside 0 to 31.
DstBytes DaylightSavingTable::BytesToWrite(int index) const {
    const auto i = size_t(index);
    return records_.at(i) ? EncodeDstRecord(*records_[i]) : read_.at(i);
}

} // namespace lmt::client
