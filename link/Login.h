#pragma once

#include <cstdint>

namespace lmt {

// The server's answer (8D) to the limiter's login challenge (8C): from the two
// challenge bytes to the two response bytes, with the constants K, P1 and P2
// the limiter firmware shares (FixedValues).
void ItIsIResult(uint8_t c1, uint8_t c2, uint8_t& r1, uint8_t& r2);

} // namespace lmt
