#pragma once

#include "FrameLineCodec.h" // HexToString, DataStringToHex: the frame-line tokens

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
// "8A".
QString HexToString2(uint8_t b);

} // namespace lmt
