// Writes a fixture binary for the firmware tests: `count` words of
// FixtureWord, low byte first, plus one stray byte with --odd. objcopy turns
// it into Intel HEX at build time.
#include "FixtureWords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.bin WORDS [--odd]\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    const int count = std::atoi(argv[2]);
    for (int k = 0; k < count; ++k) {
        const uint16_t word = FixtureWord(k);
        std::fputc(word & 0xFF, out);
        std::fputc(word >> 8, out);
    }
    if (argc > 3 && !std::strcmp(argv[3], "--odd"))
        std::fputc(0x55, out);
    return std::fclose(out) == 0 ? 0 : 1;
}
