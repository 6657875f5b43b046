#pragma once

#include <cstdint>

// Where the limiter keeps its records. External EEPROM addresses are linear
// (0 to 0x3FFFF); internal EEPROM and NVRAM addresses are 0 to 255.
//
// This is the device's own description and stays apart from link/MemoryMap.h on
// purpose: the simulator is the independent check of the client. Were both to
// read one map, a wrong address there would pass every end-to-end test.
namespace lmt::sim::layout {

inline constexpr int InternalSize = 256;
inline constexpr int NvramSize = 256;
inline constexpr int ExternalSize = 0x40000;
inline constexpr int BankSize = 0x10000;

// Internal EEPROM.
inline constexpr int AliveTime = 1;   // 3 bytes, half hours
inline constexpr int PowerCycles = 4; // 3 bytes
inline constexpr int CoverMuteLatch = 7;
inline constexpr int GraduationDate = 32; // year - 2000, month, day

// External EEPROM: settings block.
inline constexpr int Threshold = 0;
inline constexpr int MicCorrection = 1;
inline constexpr int StatusByte = 2;   // FF: re-initialise the log at the next reset
inline constexpr int ConfigMarker = 3; // 4A valid, 40 while written
inline constexpr int OutputLevel = 4;
inline constexpr int MaxAttenuation = 5;
inline constexpr int SanctionDuration = 7;   // seconds
inline constexpr int TimeBeforeSanction = 8; // half seconds
inline constexpr int PowerUpMute = 9;        // half seconds
inline constexpr int TestRequest = 10;       // AB: test the EEPROMs at the next reset
inline constexpr int SettingsSize = 10;
inline constexpr uint8_t ConfigValid = 0x4A;
inline constexpr uint8_t ReinitRequest = 0xFF;
inline constexpr uint8_t TestEepromRequest = 0xAB;

inline constexpr int SlotTimes = 0x100;        // 8 bytes per day, Sunday first
inline constexpr int SlotAttenuations = 0x138; // 4 bytes per day
inline constexpr int DstTable = 0x200;         // 32 records of 8 bytes
inline constexpr int DstRecords = 32;
inline constexpr int DstFirstYear = 2004;

inline constexpr int Toc = 0x400; // 64 records of 8 bytes
inline constexpr int TocRecords = 64;
inline constexpr int EventStart = 0x700; // 2 bytes each, high first
inline constexpr int EventEnd = 0x702;
inline constexpr int FirstSample = 0x704; // 3 bytes each, high first
inline constexpr int LastSample = 0x707;
inline constexpr int FirstFat = 0x70A;
inline constexpr int LastFat = 0x70B;

inline constexpr int DayTexts = 0x1000;     // 2 bytes per day
inline constexpr int LevelLabel = 0x1010;   // 4 bytes
inline constexpr int DisplayWords = 0x1018; // 8-byte slots: word k (1..7) at DisplayWords + 8 * k
inline constexpr int DisplayWordLength = 7;
inline constexpr int LanguageCode = 0x2000;
inline constexpr int UploadHistory = 0x2002; // 5 entries of 200 bytes
inline constexpr int HistoryEntries = 5;
inline constexpr int HistoryEntrySize = 200;
inline constexpr int SerialNumber = 0x23E7;
inline constexpr int Notes = 0x2400; // 15 slots of 200 bytes
inline constexpr int NoteSlots = 15;
inline constexpr int NoteSize = 200;
inline constexpr int Owner = 0x3000; // 5 fields of 30 bytes
inline constexpr int OwnerFieldSize = 30;

inline constexpr int EventTable = 0x4000;
inline constexpr int EventRecords = 6144;
inline constexpr int EventSize = 8;
inline constexpr int SampleRing = 0x10000;
inline constexpr int RingSamples = 98304;
inline constexpr int MaxEventsPerDay = 64;
inline constexpr int MinutesPerDay = 1440;

// NVRAM.
inline constexpr int ClockRegisters = 0; // 7 BCD registers, then the control byte
inline constexpr int ClockControl = 7;

// Display unit memory (its only bank).
namespace display {
inline constexpr int Size = 256;
inline constexpr int AliveTime = 1;
inline constexpr int PowerCycles = 4;
inline constexpr int BarFunction = 7;
inline constexpr int MicThreshold = 8;
inline constexpr int Weighting = 9;
inline constexpr int MicCorrection = 10;
inline constexpr int Dimming = 11;
inline constexpr int TextIntensity = 12;
inline constexpr int DigitIntensity = 13;
inline constexpr int BarIntensity = 14;
inline constexpr int IntegrationTime = 15;
} // namespace display

} // namespace lmt::sim::layout
