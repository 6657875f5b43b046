/*
 * Holds the limiter's display texts for each program language and turns a language choice into
 * writes for the limiter's memory. Each text goes out as one byte per character at exactly its own
 * length, so the table strings themselves fix the field widths. The language code is mapped by its
 * own switches, in both directions.
 */
#include <core/LimiterDisplayLanguage.h>

#include <core/LimiterText.h>

#include <Language.h>
#include <MemoryMap.h>

#include <QString>

namespace lmt::client {

namespace {

// In program order: English, Dutch, French, German.
const std::array<LimiterDisplayTexts, 4> Texts = {{
    {{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
     "Lvl:",
     {"Warning", "!LEVEL!", "  Muted", " Sanct.", "  Fast!", "Calibr.", "   Live"}},
    {{"Zo", "Ma", "Di", "Wo", "Do", "Vr", "Za"},
     "Niv:",
     {"Waarsch", " Niveau", "   Stil", "Sanctie", "  Snel!", "Calibr.", "   Live"}},
    {{"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"},
     "Niv:",
     {" Avert.", " Niveau", "  Coupé", " Sanct.", "Rapide!", "Calibr.", "   Live"}},
    {{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
     "Niv:",
     {"Warnung", " Niveau", " dämpft", " Sankt.", "  Fast!", "Kalibr.", "   Live"}},
}};

// Texts is indexed directly by this value, so English to German must be the indices 0 to 3.
bool Known(int languageIndex) {
    return languageIndex >= English && languageIndex <= German;
}

} // namespace

const LimiterDisplayTexts& DisplayTextsFor(int languageIndex) {
    return Texts[size_t(Known(languageIndex) ? languageIndex : English)];
}

QByteArray DisplayTextBytes(const char* text) {
    // Every display text lies in the part where Windows-1252 and Latin-1 agree.
    const QString s = QString::fromUtf8(text);
    // Decoding the UTF-8 first makes ' dämpft' seven characters rather than its eight UTF-8 bytes,
    // and turns its ä into the single byte 0xE4.
    return LimiterFieldBytes(s, int(s.size()), ' ');
}

uint8_t LimiterLanguageCode(int languageIndex) {
    switch (languageIndex) {
    case English:
        return 1;
    case Dutch:
        return 2;
    case German:
        return 3;
    case French:
        return 4;
    default:
        return 0;
    }
}

int LimiterLanguageFromCode(uint8_t code) {
    switch (code) {
    case 1:
        return English;
    case 2:
        return Dutch;
    case 3:
        return German;
    case 4:
        return French;
    default:
        return UnknownLimiterLanguage;
    }
}

std::vector<MemoryBlock> LimiterLanguageWrites(int languageIndex) {
    std::vector<MemoryBlock> writes;
    // An unknown index writes nothing, so the limiter never receives code 0 from here.
    if (!Known(languageIndex))
        return writes;
    const LimiterDisplayTexts& t = DisplayTextsFor(languageIndex);
    // t.days and t.words hold seven entries each, so the record counts in the memory map must not
    // exceed seven.
    for (int d = 0; d < mem::DayAbbreviations.count; ++d) {
        const mem::Span at = mem::DayAbbreviations.Record(d);
        writes.push_back({at.area, at.address, DisplayTextBytes(t.days[size_t(d)])});
    }
    writes.push_back(
        {mem::LevelLabel.area, mem::LevelLabel.address, DisplayTextBytes(t.levelLabel)});
    for (int k = 0; k < mem::DisplayWordSlots.count; ++k) {
        const mem::Span at = mem::DisplayWordSlots.Record(k);
        writes.push_back({at.area, at.address, DisplayTextBytes(t.words[size_t(k)])});
    }
    writes.push_back({mem::DisplayLanguage.area, mem::DisplayLanguage.address,
                      QByteArray(1, char(LimiterLanguageCode(languageIndex)))});
    return writes;
}

} // namespace lmt::client
