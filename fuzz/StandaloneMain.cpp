// Drives a libFuzzer entry point without libFuzzer: deterministic pseudo-random
// inputs (and every file named on the command line), so the harness runs in
// the ordinary test suite.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    long runs = 10000;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end && *end == '\0') {
            runs = n;
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::mt19937 rng(20261212);
    std::vector<uint8_t> buf;
    for (long r = 0; r < runs; ++r) {
        buf.resize(rng() % 600);
        // Mostly bytes from a small alphabet that parsers care about, some wholly random.
        const bool wild = rng() % 4 == 0;
        static const uint8_t alphabet[] = {0xFD, 0xFF, 0xF8, 0xF9, 0xFA, 0x00, 0x01,
                                           0x10, 0x11, '0',  '9',  'A',  'F',  'a',
                                           'f',  ':',  '$',  ' ',  '\r', '\n'};
        for (auto& b : buf)
            b = wild ? uint8_t(rng()) : alphabet[rng() % sizeof(alphabet)];
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    std::printf("%ld inputs ran\n", runs);
    return 0;
}
