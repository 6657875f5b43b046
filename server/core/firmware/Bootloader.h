#pragma once

#include <core/firmware/HexImage.h>

#include <QByteArray>

#include <cstdint>

namespace lmt::boot {

// The bootloader's single-byte dialogue at 57600 baud.
inline constexpr uint8_t Probe = 0xF0;    // server: is a bootloader listening?
inline constexpr uint8_t Present = 0xFA;  // device: yes
inline constexpr uint8_t Block = 0xF1;    // server: one block of four words follows
inline constexpr uint8_t End = 0xF3;      // server: end of upload
inline constexpr uint8_t Accepted = 0xFC; // device: block taken / upload complete
inline constexpr uint8_t Rejected = 0xFB; // device: block refused, send it again

inline constexpr int LinkBaud = 38400;
inline constexpr int BootBaud = 57600;
inline constexpr int BlockMessageSize = 12;

// FF minus the sum of the bytes, modulo 256.
uint8_t BlockChecksum(const uint8_t* bytes, int count);

// The 12 bytes that carry block 0..ImageBlocks-1 of the image: F1, the word
// address of its first word (high, low), its four words high byte first, and
// the checksum over the ten bytes between F1 and the checksum.
QByteArray BlockMessage(const FirmwareImage& image, int block);

} // namespace lmt::boot
