#pragma once

#include <cstdint>

// The words of the firmware fixtures: deterministic, 14 bits, with whole
// erased blocks (never sent) and blocks that hold a single programmed word.
// Shared by the program that writes the fixture binaries and by the tests.
inline uint16_t FixtureWord(int index) {
    const int block = index / 4;
    if (block % 7 == 3)
        return 0x3FFF;
    if (block % 11 == 5 && index % 4 != 0)
        return 0x3FFF;
    const uint32_t mixed = uint32_t(index) * 2654435761u;
    const uint16_t word = uint16_t((mixed >> 13) & 0x3FFF);
    return word == 0x3FFF ? 0x1234 : word;
}
