#pragma once

#include <core/MemoryBlock.h>

#include <array>
#include <cstdint>
#include <vector>

namespace lmt::client {

// The language of the limiter's own front display: the short texts it shows
// (day abbreviations, the level label and seven status words) and the code it
// keeps at 0x2000. This is apart from the program's language, though it uses
// the same language index (English, Dutch, French, German).

// What the limiter shows, as UTF-8 source text; it travels as single-byte
// Windows-1252 (DisplayTextBytes).
struct LimiterDisplayTexts {
    std::array<const char*, 7> days;  // limiter days 1..7, Sunday first, 2 characters each
    const char* levelLabel;           // 4 characters
    std::array<const char*, 7> words; // 7 characters each, short words padded on the left
};

// The texts for a program language index (English .. German; English for any other).
const LimiterDisplayTexts& DisplayTextsFor(int languageIndex);

// A display text as the limiter stores it: one byte per character.
QByteArray DisplayTextBytes(const char* text);

// The limiter's own codes: 1 English, 2 Dutch, 3 German, 4 French (note the
// order differs from the program's index); 0 for an index outside English .. German.
uint8_t LimiterLanguageCode(int languageIndex);
// The program index of a code; UnknownLimiterLanguage for any other code.
inline constexpr int UnknownLimiterLanguage = 4;
int LimiterLanguageFromCode(uint8_t code);

// The writes that set the limiter's display language, one write request each
// and in this order: the seven day abbreviations, the level label, the seven
// words, and last the language code. None for an index outside English .. German.
std::vector<MemoryBlock> LimiterLanguageWrites(int languageIndex);

} // namespace lmt::client
