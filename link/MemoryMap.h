#pragma once

#include "Commands.h"

#include <cstdint>
#include <optional>

// Where the LMT9 limiter and its display unit keep their records, as the PC programs address
// them. Callers name an area and an address within it; the external EEPROM is one linear space
// of 256 KiB that the wire splits into four 64 KiB banks (ToWire / FromWire).
//
// The simulator keeps its own description of the same memory on purpose (sim/lmt9): it checks
// this one instead of repeating it.

namespace lmt::mem {

// The areas a read or write request names.
namespace Area {
inline constexpr uint8_t Internal = 0; // the limiter's internal EEPROM (Bank::Internal)
inline constexpr uint8_t External = 1; // the external EEPROM, linear (Bank::External1-4)
inline constexpr uint8_t Clock = 2;    // the clock chip's NVRAM (Bank::Nvram)
} // namespace Area

inline constexpr int32_t InternalSize = 256;
inline constexpr int32_t ExternalSize = 0x40000;
inline constexpr int32_t ClockSize = 256;
inline constexpr int32_t BankSize = 0x10000; // one wire bank of the external EEPROM

// Addresses 0 .. size - 1 of an area; 0 for an area that does not exist.
constexpr int32_t AreaSize(uint8_t area) {
    switch (area) {
    case Area::Internal:
        return InternalSize;
    case Area::External:
        return ExternalSize;
    case Area::Clock:
        return ClockSize;
    default:
        return 0;
    }
}

// A run of bytes in one area.
struct Span {
    uint8_t area;
    int32_t address;
    int32_t size;

    constexpr int32_t End() const { return address + size; } // one past the last byte
    constexpr int32_t Last() const { return address + size - 1; }
    constexpr bool Contains(int32_t a) const { return a >= address && a < End(); }
    constexpr bool Contains(const Span& s) const {
        return s.area == area && s.address >= address && s.End() <= End();
    }
    // The field at offset within this span.
    constexpr Span Field(int32_t offset, int32_t fieldSize) const {
        return {area, address + offset, fieldSize};
    }
};

// count records of recordSize bytes one after the other.
struct Table {
    uint8_t area;
    int32_t address;
    int32_t recordSize;
    int32_t count;

    constexpr Span Record(int32_t k) const { return {area, address + k * recordSize, recordSize}; }
    constexpr Span Whole() const { return {area, address, recordSize * count}; }
    // The record an address falls in, or -1.
    constexpr int32_t IndexOf(int32_t a) const {
        return Whole().Contains(a) ? (a - address) / recordSize : -1;
    }
};

// ---- Limiter, internal EEPROM ----------------------------------------------------------------

inline constexpr Span AliveTime{Area::Internal, 1, 3};   // half hours, 24 bits high first
inline constexpr Span PowerCycles{Area::Internal, 4, 3}; // 24 bits, high first
inline constexpr Span AliveTimeAndPowerCycles{Area::Internal, 1, 6};
inline constexpr Span CoverMuteLatch{Area::Internal, 7, 1};  // 255 written releases it
inline constexpr Span GraduationDate{Area::Internal, 32, 3}; // year - 2000, month, day
inline constexpr uint8_t GraduationDisabled = 255;           // in all three (the year decides)

// ---- Limiter, external EEPROM: the settings block -----------------------------------------

inline constexpr Span Settings{Area::External, 0, 10};
namespace settings {
inline constexpr Span Threshold{Area::External, 0, 1};          // whole dBA
inline constexpr Span MicCorrection{Area::External, 1, 1};      // level code
inline constexpr Span StatusByte{Area::External, 2, 1};         // 255: re-initialise at reset
inline constexpr Span ConfigMarker{Area::External, 3, 1};       // configuration-valid marker
inline constexpr Span OutputLevel{Area::External, 4, 1};        // level code
inline constexpr Span MaxAttenuation{Area::External, 5, 1};     // level code
inline constexpr Span Reserved{Area::External, 6, 1};           // written as 0
inline constexpr Span SanctionDuration{Area::External, 7, 1};   // seconds
inline constexpr Span TimeBeforeSanction{Area::External, 8, 1}; // half seconds
inline constexpr Span PowerUpMute{Area::External, 9, 1};        // half seconds
inline constexpr Span TestRequest{Area::External, 10, 1};       // 171: test EEPROMs at reset

// The two blocks the settings are read in.
inline constexpr Span FirstBlock{Area::External, 0, 6};
inline constexpr Span SecondBlock{Area::External, 7, 3};

inline constexpr uint8_t ConfigValid = 74;   // 0x4A
inline constexpr uint8_t ConfigWriting = 64; // 0x40, while a write is in progress
inline constexpr uint8_t ReinitRequest = 255;
inline constexpr uint8_t TestEepromsRequest = 171;
} // namespace settings

// ---- Limiter, external EEPROM: tables --------------------------------------------------------

// Time slots: record d - 1 for limiter day d (1 = Sunday).
inline constexpr Table SlotTimes{Area::External, 0x100, 8, 7};        // 3 x (hour, minute), 0, 0
inline constexpr Table SlotAttenuations{Area::External, 0x138, 4, 7}; // 3 attenuations, 0

// Daylight-saving table: 32 records of year, start month, day, hour, year, end month, day, hour.
inline constexpr Table DaylightSaving{Area::External, 0x200, 8, 32};

// Table of contents of the log: one record per logged day.
inline constexpr Table TableOfContents{Area::External, 0x400, 8, 64};

// The log pointers at 0x700, high bytes first.
inline constexpr Span LogPointers{Area::External, 0x700, 12};
inline constexpr Span EventPointers{Area::External, 0x700, 4};
inline constexpr Span EventStartPointer{Area::External, 0x700, 2};
inline constexpr Span EventEndPointer{Area::External, 0x702, 2};
inline constexpr Span SamplePointers{Area::External, 0x704, 6};
inline constexpr Span FirstSamplePointer{Area::External, 0x704, 3};
inline constexpr Span LastSamplePointer{Area::External, 0x707, 3};
inline constexpr Span FatPointers{Area::External, 0x70A, 2};
inline constexpr Span FirstFatPointer{Area::External, 0x70A, 1};
inline constexpr Span LastFatPointer{Area::External, 0x70B, 1};

// The texts the limiter shows in its own language.
inline constexpr Table DayAbbreviations{Area::External, 0x1000, 2, 7}; // limiter day d at d - 1
inline constexpr Span LevelLabel{Area::External, 0x1010, 4};
inline constexpr Span DisplayWords{Area::External, 0x1018, 0x40};
// The seven 7-byte words in 8-byte slots: word k (1..7) at 0x1018 + 8 * k, so record k - 1 is
// word k and the first slot at 0x1018 stays free. Our own choice of placement, the same for every
// language, so the client, lmtctl and the simulator read and write one layout.
inline constexpr Table DisplayWordSlots{Area::External, 0x1020, 8, 7};
inline constexpr int32_t DisplayWordLength = 7;
static_assert(DisplayWords.Contains(DisplayWordSlots.Whole()));
inline constexpr Span DisplayLanguage{Area::External, 0x2000, 1}; // 1 en, 2 nl, 3 de, 4 fr

// Upload history: the last five changes, with the installer's identity.
inline constexpr Table UploadHistory{Area::External, 0x2002, 200, 5};
namespace history {                     // offsets within an entry
inline constexpr int32_t Date = 0;      // year - 2000, month, day, hour, minute
inline constexpr int32_t Installer = 5; // 24 bits, high first
inline constexpr int32_t Flags = 8;     // bit 0 settings, 1 DST, 2 time slots, 3 clock
inline constexpr int32_t Identity = 16; // company, contact, address, ZIP, place, country, tel.
} // namespace history

inline constexpr Span SerialNumber{Area::External, 0x23E7, 3}; // 24 bits, high first
inline constexpr uint32_t NoSerialNumber = 0xFFFFFF;

// The service notes.
inline constexpr Table NoteSlots{Area::External, 0x2400, 200, 15};

// Owner information: name, address, ZIP code, place, telephone.
inline constexpr Table OwnerFields{Area::External, 0x3000, 30, 5};
inline constexpr Span OwnerInformation = OwnerFields.Whole();

// The event log: up to 6144 records of 8 bytes.
inline constexpr Table EventTable{Area::External, 0x4000, 8, 6144};

// The level samples: a ring of two-byte samples (average, peak) over banks 02-04.
inline constexpr Span SampleRing{Area::External, 0x10000, 0x30000};
inline constexpr int32_t SampleSize = 2;
inline constexpr int32_t RingSamples = SampleRing.size / SampleSize;

// ---- Limiter, clock NVRAM --------------------------------------------------------------------

// Seconds, minutes, hours, weekday (1 = Sunday), day, month, year - 2000, all BCD; then the
// control byte, written as 0.
inline constexpr Span ClockRegisters{Area::Clock, 0, 7};
inline constexpr Span ClockArea{Area::Clock, 0, 8};

// ---- Display unit (its only memory, area 0) ------------------------------------------------

namespace display {
inline constexpr Span AliveTime{Area::Internal, 1, 3};
inline constexpr Span PowerCycles{Area::Internal, 4, 3};
inline constexpr Span AliveTimeAndPowerCycles{Area::Internal, 1, 6};
// Bar function, microphone threshold, weighting, microphone correction, dimming and the
// intensities of the text, the digits and the bar.
inline constexpr Span Settings{Area::Internal, 7, 8};
inline constexpr Span IntegrationTime{Area::Internal, 15, 1}; // steps of 0.2 s
} // namespace display

// ---- The wire's banks ------------------------------------------------------------------------

// Where an area address goes in a read or write message: bank, address high and low byte.
struct WireAddress {
    uint8_t bank;
    uint8_t high;
    uint8_t low;
};

// Nothing when the address lies outside its area or the area does not exist.
constexpr std::optional<WireAddress> ToWire(uint8_t area, int32_t address) {
    if (address < 0 || address >= AreaSize(area))
        return std::nullopt;
    switch (area) {
    case Area::Internal:
        return WireAddress{Bank::Internal, 0, uint8_t(address)};
    case Area::Clock:
        return WireAddress{Bank::Nvram, 0, uint8_t(address)};
    default: {
        const int32_t offset = address % BankSize;
        return WireAddress{uint8_t(Bank::External1 + address / BankSize), uint8_t(offset >> 8),
                           uint8_t(offset & 0xFF)};
    }
    }
}
constexpr std::optional<WireAddress> ToWire(const Span& s) {
    return ToWire(s.area, s.address);
}

// The serial number as the server's own read and write messages address it.
inline constexpr WireAddress SerialNumberOnWire = *ToWire(SerialNumber);

// The area and area address of a bank and its 16-bit address; the area is External for the
// banks 01-04 and also for any bank the limiter does not have.
struct AreaAddress {
    uint8_t area;
    int32_t address;
};
constexpr AreaAddress FromWire(uint8_t bank, uint16_t address) {
    if (bank == Bank::Internal)
        return {Area::Internal, address};
    if (bank == Bank::Nvram)
        return {Area::Clock, address};
    if (bank >= Bank::External1 && bank <= Bank::External4)
        return {Area::External, int32_t(bank - Bank::External1) * BankSize + address};
    return {Area::External, address};
}

} // namespace lmt::mem
