#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

#include <LimiterMessage.h>

namespace lmt::client {

// The consumers of limiter memory answers (89), in the order the dispatcher
// tests them; the first matching row wins.
enum class MemoryRoute {
    OwnerInformation = 1, // bank 01, 0x3000-0x3095
    ServiceNotes,         // bank 01, 0x2400-0x2FB7
    SerialNumber,         // bank 01, 0x23E7-0x23E9
    EventPointers,        // bank 01, 0x700-0x703
    SamplePointers,       // bank 01, 0x704-0x709
    FatPointers,          // bank 01, 0x70A-0x70B
    AliveTimePowerCycles, // bank 00, 1-3
    GraduationDate,       // bank 00, 32-34
    UploadHistory,        // bank 01, 0x2002-0x260A
    DisplayLanguage,      // bank 01, exactly 0x2000
    SettingsFirstBlock,   // bank 01, exactly 0
    SettingsSecondBlock,  // bank 01, exactly 7
    ServiceOutputLevel,   // count 1, bank 01, exactly 4
    TimeSlotTimes,        // bank 01, high byte 1, low 0-55
    TimeSlotAttenuations, // bank 01, high byte 1, low 56-83
    DaylightSavingTable,  // bank 01, high byte 2
    Clock,                // bank 05, address 0
    TableOfContents,      // bank 01, high byte 4 or 5
    EventTable,           // bank 01, high byte 64 and above
    LevelSamples,         // banks 02-04
    Illegal,              // none of the above
};
inline constexpr int MemoryRouteCount = int(MemoryRoute::Illegal) + 1;

MemoryRoute RouteMemoryAnswer(uint8_t bank, uint16_t address, uint8_t count);

// The consumers of display memory answers (9C); only bank 00, high byte 0.
enum class DisplayRoute {
    AliveTimePowerCycles, // address 1, count 6
    Settings,             // address 7, count 8
    IntegrationTime,      // address 15, count 1
    Dropped,
};

DisplayRoute RouteDisplayAnswer(uint8_t bank, uint16_t address, uint8_t count);

// A memory answer (89 or 9C) taken apart.
struct MemoryAnswer {
    uint8_t command = 0;
    uint8_t count = 0;
    uint8_t bank = 0;
    uint16_t address = 0; // within the bank
    QByteArray data;      // the count bytes read

    // Area (0 internal, 1 external, 2 NVRAM) and the caller's linear address.
    int Area() const;
    int32_t LinearAddress() const;
    uint8_t Byte(int i) const { return i >= 0 && i < data.size() ? uint8_t(data[i]) : 0; }
};

// Nothing when the message is not a complete memory answer: the count must
// fit in the message (Length = 5 + count).
std::optional<MemoryAnswer> MemoryAnswerFromMessage(const LimiterMessage& message);

} // namespace lmt::client
