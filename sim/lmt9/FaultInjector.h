#pragma once

#include <common/XorShift32.h>

#include <cstdint>

namespace lmt::sim {

// The line faults of the simulator: frames lost or corrupted with a given
// probability in both directions, and NACKs on demand. Seeded, so a run with
// the same seed and the same traffic makes the same faults.
class FaultInjector {
public:
    explicit FaultInjector(uint32_t seed = 1);

    void SetDropProbability(double p) { drop_ = p; }
    void SetCorruptProbability(double p) { corrupt_ = p; }
    double DropProbability() const { return drop_; }
    double CorruptProbability() const { return corrupt_; }

    // The next n good frames received are answered with NACK.
    void NackNext(int n) { nackNext_ = n < 0 ? 0 : n; }
    int PendingNacks() const { return nackNext_; }
    // True (and one fewer pending) when this received frame is to be NACKed.
    bool TakeNack();

    bool Drop() { return Chance(drop_); }
    bool Corrupt() { return Chance(corrupt_); }
    // A number 0..n-1 for choosing what to corrupt.
    int Pick(int n);

private:
    bool Chance(double p);

    XorShift32 rng_;
    double drop_ = 0.0;
    double corrupt_ = 0.0;
    int nackNext_ = 0;
};

} // namespace lmt::sim
