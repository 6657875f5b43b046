#pragma once

#include <QString>

#include <cstdint>

namespace lmt::client {

// Levels and attenuations the way the user reads them in the program language:
// the number in that language's notation (a decimal comma in Dutch, French and
// German), a real minus sign (U+2212), a blank and the unit. Every window shows
// its levels through these, so one level never reads two ways. Files, the
// command line and the limiter's own texts keep ConvertLMTLevelToString.
QString LevelText(double value, int decimals, int language, const QString& unit);
// A level code (half decibels, 192 = 0 dB): "−3,5 dB" in Dutch.
QString LevelCodeText(uint8_t code, int language);
// A sound level in whole dBA: "97 dBA".
QString SoundLevelText(int dbA, int language);
// A reduction in whole decibels, shown below zero: "−6 dB"; none is "0 dB".
QString ReductionText(int decibels, int language);

} // namespace lmt::client
