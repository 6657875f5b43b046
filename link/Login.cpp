/*
 * Each response byte is its input XORed with a fixed value, then shifted eight times with
 * feedback; the second byte chains on the first result.
 */
#include "Login.h"

#include "FixedValues.h"

namespace lmt {

namespace {
uint8_t Mix(uint8_t v, uint8_t feedback) {
    for (int i = 0; i < 8; ++i)
        v = (v & 0x80) ? uint8_t((v << 1) ^ feedback) : uint8_t(v << 1);
    return v;
}
} // namespace

void ItIsIResult(uint8_t c1, uint8_t c2, uint8_t& r1, uint8_t& r2) {
    const uint8_t h = Mix(uint8_t(c1 ^ fixed::LoginK), fixed::LoginP1);
    const uint8_t l = Mix(uint8_t(c2 ^ h), fixed::LoginP2);
    r1 = h;
    r2 = l;
}

} // namespace lmt
