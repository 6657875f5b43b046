#pragma once

#include <QString>

namespace lmt::sim {

class MemoryImage;

// What the limiter's front display shows, made from its memory: the language
// code, today's day abbreviation, the level label with the level, all seven
// day abbreviations and the seven status words (each in brackets, blanks
// kept). The texts are single-byte Windows-1252 in memory. One line:
//   display language 3 (German) | today Mo | Niv: 95 | days So Mo Di Mi Do Fr Sa |
//   words [Warnung] [ Niveau] [ dämpft] [ Sankt.] [  Fast!] [Kalibr.] [   Live]
QString FrontDisplayText(const MemoryImage& memory, int levelDbA);

// A Windows-1252 byte as a character; '?' for control bytes and the five
// bytes the code page leaves undefined.
QChar FromWindows1252(uint8_t byte);

} // namespace lmt::sim
