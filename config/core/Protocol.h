#pragma once

#include <QByteArray>

#include <cstdint>

// The short ASCII command set of the LMT6RX/LMT7RX limiters: a frame is ':',
// one or two command letters, the payload and a two-digit hexadecimal
// checksum. There is no terminator; every reply kind has a fixed length.
namespace lmt::config {

constexpr int LineBaud = 300;

// Commands with their checksums already appended.
inline constexpr char IdentifyCommand[] = ":I7D";
inline constexpr char ReadTableCommand[] = ":RT20";
inline constexpr char ReadDateCommand[] = ":RD30";
inline constexpr char AckReply[] = ":OK2C";

// The text an identification reply carries after ":I" (two blanks before V).
inline constexpr char IdentificationText[] = "LUMOR LMT6RX/7RX  V";

constexpr int IdentificationReplyLength = 69;
constexpr int TableReplyLength = 370;
constexpr int DateReplyLength = 17;
constexpr int DeviceTableSize = 183;
constexpr int WriteTableLength = 481;
constexpr int WriteDateLength = 18;

// The byte that brings the sum (mod 256) of every character of `frame` plus
// itself to zero.
std::uint8_t Checksum(const QByteArray& frame);
// `frame` followed by its checksum as two upper-case hexadecimal digits.
QByteArray WithChecksum(const QByteArray& frame);

// '0'..'9' -> 0..9, 'A'..'F' -> 10..15, anything else 0 (lower case included).
std::uint8_t DigitValue(char c);
// 10 x first + second, in 8 bits.
std::uint8_t DecodeDecimalPair(char first, char second);
// 16 x first + second, in 8 bits (the checksum of a reply).
std::uint8_t DecodeHexPair(char first, char second);

// With 2 digits: value / 10 followed by value mod 10, so 100 and above give
// three characters; with 1 digit: value mod 10.
QByteArray DigToBCD(int value, int digits = 2);
// Two upper-case hexadecimal digits of an 8-bit value.
QByteArray DigToHEX(std::uint8_t value);

} // namespace lmt::config
