#pragma once

#include <QString>
#include <cstdint>

namespace lmt {

// Level code (0.5 dB steps, 192 = 0 dB) to text with one decimal: 193 -> "0.5", 112 -> "-40.0".
QString ConvertLMTLevelToString(uint8_t code);
// Two digits at least: 7 -> "07", 255 -> "255".
QString IntToStrWTrailZero(uint8_t n);
// Limiter day 1..7 (Sunday first) to tab 0..6; anything else -> 6.
int ConvertNumberToDay(uint8_t day);
// BCD clock register to binary (nibbles not checked): 0x59 -> 59.
uint8_t DallasFormatToByte(uint8_t bcd);
// Binary 0..99 to BCD: 59 -> 0x59.
uint8_t ByteToDallasFormat(uint8_t value);
// "$8A " token of a frame line.
QString HexToString(uint8_t b);
// "8A".
QString HexToString2(uint8_t b);
// Value of the n-th "$" token of a line (1-based); 0 when there is none.
uint8_t DataStringToHex(const QString& line, uint8_t n);

} // namespace lmt
