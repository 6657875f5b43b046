#pragma once

// Every value of the simulated LMT9 limiter and its display unit that the
// programs do not fix themselves is chosen here, in one place.
//
// Link behaviour
//   - Every frame with a correct CRC is acknowledged (F9) at once, whatever its
//     command and whatever the device's state; a wrong CRC is answered with FA.
//   - The device sends one frame at a time and waits 500 ms for its ACK; a NACK
//     sends the frame again at once. After three transmissions it gives the frame
//     up and goes on with the next one. At most 64 answers wait to be sent.
//   - The limiter answers nothing but 8B/8D until a login succeeded; a new 8B
//     always starts a new login. A wrong 8D leaves it logged out (no answer).
//     A reset (80) and a re-init (81) keep the login; unplugging loses it.
//   - Read or write requests outside a memory (bank above 05, count 0 or above
//     11, internal EEPROM / NVRAM past address 255, a length byte that does not
//     match the count) are acknowledged and otherwise ignored: no answer.
//   - External EEPROM banks 01-04 form one linear 256 KiB chip: a request that
//     runs past the end of bank 01 continues in bank 02. The sample memory
//     (banks 02-04) is a ring: a request that runs past 0x3FFFF continues at
//     0x10000, so a read of four samples at the ring's end returns the ring's
//     first samples.
//
// Bootloader
//   - After 80 the limiter listens for the bootloader probe F0 for 1000 ms; no
//     probe: the firmware starts again. After a probe it waits up to 10 s for
//     the first block; once a block was accepted it stays in the bootloader
//     (firmware incomplete) until F3, and answers a new F0 with FA.
//   - The first accepted block of an upload erases the program memory (8192
//     words of 3FFF). Blocks at word address 1F00 and above (the bootloader's
//     own memory) are refused with FB. Words are stored as 14-bit values.
//   - A block whose 12 bytes do not arrive within 200 ms of each other is
//     forgotten.
//
// Memory (area 1 = external EEPROM, linear; area 0 = internal EEPROM)
//   area 0: 1-3 alive time (half hours), 4-6 power cycles, 7 cover-mute latch
//           (FF = released, 01 = latched), 32-34 graduation date; rest FF.
//   area 1: 0-9 settings, 10 test request; 0x100 time slots; 0x200 DST records
//           2004-2035 (last Sunday of March 2:00 to last Sunday of October
//           3:00); 0x400 TOC (64 x 8); 0x700-0x70B log pointers; 0x1000 display
//           texts (day abbreviations, "Lvl:" at 0x1010, word k at 0x1010 + 8k);
//           0x2000 language code; 0x2002 upload history (5 x 200); 0x23E7
//           serial number; 0x2400 service notes (15 x 200); 0x3000 owner
//           (5 x 30); 0x4000 event table (6144 x 8); 0x10000 sample ring
//           (98304 x 2). Everything else reads FF (erased).
//   NVRAM:  0-6 BCD clock (seconds ... year - 2000, standard time), 7 control;
//           the rest is plain RAM, 0 at power-up.
//
// Log pointers (area 1, 0x700-0x70B)
//   event start = index of the oldest event; event end = index after the newest;
//   first sample = ring index of the oldest sample; last sample = ring index of
//   the newest sample; first FAT = TOC record of the oldest day; last FAT = TOC
//   record after the newest day. All zero when nothing is logged.
//   A new day starts its events at index 0 when fewer than 64 records are left
//   before the end of the event table, so one day's events never wrap.
//
// Status (86): byte 1 bit 0x40 while the cover is open or its mute is latched;
// byte 2 bit 0x01 when the settings marker (area 1 address 3) is not 4A, 0x04
// when the graduation date has passed, 0x20 while daylight saving is in force
// by the DST table; byte 3 bit 0x01 while a sanction runs (the level has stayed
// above the threshold for longer than the time before sanction).
// Sound model (AcousticModel): the microphone hears the room gain + the mixer
// input level + the active output level - the microphone correction, plus up
// to 0.5 dB of noise in the program; "mic" sets the room gain so that it hears
// that level now, "room" and "input" set the two directly. Above the threshold
// the limiter attenuates down to the threshold, at most by the maximum
// attenuation. The left input level is the mixer's, the right 1 dB below.
//
// Display unit status (95, 6 bytes): state (0 microphone, 3 LED test),
// microphone connected (1), microphone level (dBA - 50), microphone threshold,
// dimming byte, 0.

#include <cstdint>

namespace lmt::sim {

struct FirmwareVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0;
    uint8_t spc = 0;
};

inline constexpr FirmwareVersion DefaultLimiterFirmware{2, 1, 7, 0};
inline constexpr FirmwareVersion DefaultDisplayFirmware{1, 2, 0, 0};

inline constexpr int AckWaitMs = 500;
inline constexpr int Transmissions = 3;
inline constexpr int MaxQueuedFrames = 64;
inline constexpr int InterByteGapMs = 100;

inline constexpr int BootWindowMs = 1000;
inline constexpr int BootIdleMs = 10000;
inline constexpr int BootBlockGapMs = 200;

inline constexpr uint32_t DefaultSerialNumber = 100234; // 01 87 8A
inline constexpr uint32_t NoSerialNumber = 0xFFFFFF;

inline constexpr uint8_t LatchReleased = 0xFF;
inline constexpr uint8_t LatchSet = 0x01;

inline constexpr int DefaultRoomLevelDbA = 85;

} // namespace lmt::sim
