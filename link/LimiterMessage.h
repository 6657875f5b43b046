#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace lmt {

// Control bytes of the serial link.
inline constexpr uint8_t SOF = 0xFD;
inline constexpr uint8_t EOT = 0xFF;
inline constexpr uint8_t ESC = 0xF8;
inline constexpr uint8_t ACK = 0xF9;
inline constexpr uint8_t NACK = 0xFA;
inline constexpr uint8_t BootProbe = 0xF0;

inline constexpr int MaxPayload = 16;   // longest payload on the wire
inline constexpr int MaxWireFrame = 39; // SOF + length + 2 x (16 + 2) + EOT

// One limiter message, independent of its transport. Data is 1-based like
// the protocol documents it: Data[1] is the command byte, Data[2..Length] its
// parameters; Data[0] is unused. The record has room for 17 payload bytes.
struct LimiterMessage {
    uint8_t Length = 0;
    std::array<uint8_t, 18> Data{};
    uint16_t CRC = 0;

    uint8_t Command() const { return Data[1]; }

    // Builds a message from its payload (command first) and computes its CRC.
    static LimiterMessage Make(std::initializer_list<uint8_t> payload);

    bool operator==(const LimiterMessage& other) const;
};

// CRC-16/XMODEM over raw bytes (poly 0x1021, init 0, no reflection, no xor-out).
uint16_t Crc16(const uint8_t* bytes, int count, uint16_t crc = 0);

// CRC over Length and Data[1..Length]; stores it in message.CRC.
void CalculateCRC(LimiterMessage& message);
// True when message.CRC equals the CRC computed over Length and Data[1..Length].
bool CheckCRC(const LimiterMessage& message);

} // namespace lmt
