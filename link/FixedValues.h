#pragma once

#include <array>
#include <cstdint>

// The fixed values that every program of the suite and the limiter firmware share.
// They live in FixedValues.cpp and nowhere else; changing one breaks every
// installed peer, so they never change.
namespace lmt::fixed {

// Login of the server to the limiter (8B/8C/8D).
extern const uint8_t LoginK;
extern const uint8_t LoginP1;
extern const uint8_t LoginP2;

// Text cipher: 5 rows of 261 bytes XORed onto a block.
extern const std::array<std::array<uint8_t, 261>, 5> CipherXorTable;

// Client login handshake: 32-letter key, nine mixing positions (1-based) with
// their numbers; a number of -1 means "the character code of the dropped letter".
extern const char HandshakeKey[33];
struct MixStep {
    int position;
    int number;
};
extern const std::array<MixStep, 9> HandshakeMix;
extern const int HandshakeModulus;

} // namespace lmt::fixed
