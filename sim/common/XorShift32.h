#pragma once

#include <cstdint>

namespace lmt::sim {

// The simulators' random numbers: xorshift32, the same sequence on every platform and
// library, so that a seed replays a run (log contents, line faults, login challenges).
class XorShift32 {
public:
    // A state of 0 would stay 0 for ever; a zero seed starts from zeroSeed instead.
    explicit XorShift32(uint32_t seed, uint32_t zeroSeed = 1) : state_(seed ? seed : zeroSeed) {}

    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

} // namespace lmt::sim
