/*
 * Each lamp has a countdown. Light reloads the lamp's counter and starts the timer. Tick counts
 * every lit lamp down and stops the timer once none is left lit. Changed fires only when a lamp
 * goes from off to on or from on to off.
 */
#include "TrafficIndicators.h"

namespace lmt::server {

TrafficIndicators::TrafficIndicators(int tickMs, QObject* parent) : QObject(parent) {
    timer_.setInterval(tickMs);
    connect(&timer_, &QTimer::timeout, this, &TrafficIndicators::Tick);
}

const char* TrafficIndicators::Name(Lamp lamp) {
    static const char* const names[] = {"TX",    "RX",     "TXACK",   "TXNACK",
                                        "RXACK", "RXNACK", "TXFault", "RXFault"};
    // An index at or past LampCount gives an empty name rather than reading past the array.
    return lamp < LampCount ? names[lamp] : "";
}

int TrafficIndicators::Ticks(Lamp lamp) {
    switch (lamp) {
    case TXNACK:
    case RXNACK:
        return 5;
    case TXFault:
    case RXFault:
        return 30;
    default:
        return 3;
    }
}

void TrafficIndicators::Light(Lamp lamp) {
    // Lighting a lamp that is already lit only reloads its counter, and no second Changed(true) is
    // emitted.
    const bool was = counters_[lamp] > 0;
    counters_[lamp] = Ticks(lamp);
    if (!timer_.isActive())
        timer_.start();
    if (!was)
        Q_EMIT Changed(lamp, true);
}

void TrafficIndicators::Tick() {
    bool any = false;
    for (int i = 0; i < LampCount; ++i) {
        if (counters_[size_t(i)] <= 0)
            continue;
        // Example: with TX at 1 and TXFault at 20, one tick turns TX off while TXFault drops to 19
        // and keeps the timer running.
        if (--counters_[size_t(i)] == 0)
            Q_EMIT Changed(Lamp(i), false);
        else
            any = true;
    }
    if (!any)
        timer_.stop();
}

} // namespace lmt::server
