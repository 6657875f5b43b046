#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace lmt::client {

// The log pointers at 0x700 as the service dialog shows them.
struct MemoryPointers {
    uint16_t eventStart = 0;
    uint16_t eventEnd = 0;
    uint32_t firstSample = 0;
    uint32_t lastSample = 0;
    uint8_t firstFat = 0;
    uint8_t lastFat = 0;
};

// Fills the fields of one answer: 4 bytes at 0x700, 6 at 0x704 or 2 at 0x70A.
// False for anything else.
bool TakePointers(MemoryPointers& pointers, int32_t address, const QByteArray& bytes);

// The EEPROM (2, 3 or 4) that holds the sample at the last sample pointer;
// nothing for a pointer beyond the sample ring.
std::optional<int> EepromInUse(uint32_t lastSample);

// The logged days between the FAT pointers. Equal pointers mean either an
// empty log or a full ring of 64 days; the table-of-contents record at the
// first pointer tells which (a record with a date: full).
int DaysInMemory(uint8_t firstFat, uint8_t lastFat, bool recordAtFirstHasDate);

// A table-of-contents record (8 bytes) that names a day.
bool TocRecordHasDate(const QByteArray& record);

} // namespace lmt::client
