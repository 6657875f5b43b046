/*
 * Keeps a random daily hour and minute that fires when the clock matches, then moves one minute
 * earlier.
 */
#include "CheckMoment.h"

#include <QRandomGenerator>

namespace lmt::update {

CheckMoment CheckMoment::Draw() {
    QRandomGenerator* r = QRandomGenerator::global();
    return CheckMoment(int(r->bounded(24)), int(r->bounded(60)));
}

bool CheckMoment::Due(const QTime& now) {
    if (now.hour() != hour_ || now.minute() != minute_)
        return false;
    // Stepping back at once keeps the same minute from firing again on a later poll within it.
    if (--minute_ < 0) {
        minute_ = 59;
        hour_ = hour_ == 0 ? 23 : hour_ - 1;
    }
    return true;
}

} // namespace lmt::update
