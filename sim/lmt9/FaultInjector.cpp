#include "FaultInjector.h"

namespace lmt::sim {

FaultInjector::FaultInjector(uint32_t seed) : rng_(seed, 0x2545F491u) {}

bool FaultInjector::Chance(double p) {
    if (p <= 0.0)
        return false; // no draw: a run without faults keeps the sequence untouched
    return double(rng_.Next()) / 4294967296.0 < p;
}

int FaultInjector::Pick(int n) {
    return n <= 1 ? 0 : int(rng_.Next() % uint32_t(n));
}

bool FaultInjector::TakeNack() {
    if (nackNext_ <= 0)
        return false;
    --nackNext_;
    return true;
}

} // namespace lmt::sim
