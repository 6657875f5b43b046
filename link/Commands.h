#pragma once

#include <QString>
#include <cstdint>

namespace lmt {

// Command bytes (Data[1]) of the LMT9 limiter (80-8E) and its display unit (90-9C).
namespace Cmd {
inline constexpr uint8_t Reset = 0x80;
inline constexpr uint8_t ReInit = 0x81;
inline constexpr uint8_t RequestFirmware = 0x83;
inline constexpr uint8_t FirmwareInfo = 0x84;
inline constexpr uint8_t RequestStatus = 0x85;
inline constexpr uint8_t SystemStatus = 0x86;
inline constexpr uint8_t Write = 0x87;
inline constexpr uint8_t Read = 0x88;
inline constexpr uint8_t ReadAnswer = 0x89;
inline constexpr uint8_t Alive = 0x8A;
inline constexpr uint8_t Login = 0x8B;
inline constexpr uint8_t Login2 = 0x8C;
inline constexpr uint8_t Login3 = 0x8D;
inline constexpr uint8_t Unknown8E = 0x8E;
inline constexpr uint8_t Display90 = 0x90;
inline constexpr uint8_t DisplayActivate = 0x91;
inline constexpr uint8_t DisplayReadFirmware = 0x92;
inline constexpr uint8_t DisplayFirmwareInfo = 0x93;
inline constexpr uint8_t DisplayGetStatus = 0x94;
inline constexpr uint8_t DisplayStatus = 0x95;
inline constexpr uint8_t DisplayLedTest = 0x96;
inline constexpr uint8_t DisplayWrite = 0x9A;
inline constexpr uint8_t DisplayRead = 0x9B;
inline constexpr uint8_t DisplayReadAnswer = 0x9C;
} // namespace Cmd

// Memory banks (Data[3] of reads and writes).
namespace Bank {
inline constexpr uint8_t Internal = 0x00;
inline constexpr uint8_t External1 = 0x01; // external EEPROM banks 01..04, 64 KiB each
inline constexpr uint8_t External4 = 0x04;
inline constexpr uint8_t Nvram = 0x05;
} // namespace Bank

// What the server does with a frame of this command received from the serial line.
enum class Route {
    None,      // not expected from the device (commands to the device)
    All,       // relayed to every logged-in client with read rights
    Requester, // relayed to the client whose read request was sent last
    Server,    // consumed by the server
};

struct CommandInfo {
    uint8_t code;
    const char* monitorText; // fixed part of the monitor text
    bool fromDevice;         // the device sends it (the others go to the device)
    Route route;
    bool needsWrite; // a client may send it only with write rights
};

// The entry of a known command, or nullptr for a byte outside the table.
const CommandInfo* FindCommand(uint8_t code);

// "internal EE; adr: ", "EE 1; adr: " ... "DALLAS NVRAM; adr: "; empty for unknown banks.
QString BankText(uint8_t bank);

} // namespace lmt
