/*
 * Tracks download speed from five cumulative byte counts taken one tick apart, and formats a byte
 * rate with a unit and at most two decimals.
 */
#include "TransferSpeed.h"

#include <cmath>

namespace lmt::update {

void TransferSpeed::Tick(qint64 receivedSoFar) {
    for (size_t i = 0; i + 1 < samples_.size(); ++i)
        samples_[i] = samples_[i + 1];
    samples_.back() = receivedSoFar;
}

double TransferSpeed::BytesPerSecond() const {
    // Newest minus oldest spans four ticks; e.g. 400000 bytes over them is 100000 per 500 ms tick,
    // doubled to 200000 per second.
    return double(samples_.back() - samples_.front()) / 4.0 * 2.0;
}

QString SpeedText(double rate, const QLocale& locale) {
    struct Unit {
        double from;
        const char* text;
    };
    // Past a gigabyte a second the count goes on in Gb rather than
    // thousands of Mb.
    static constexpr Unit units[] = {
        {1e9, " Gb/sec"}, {1e6, " Mb/sec"}, {1e3, " kb/sec"}, {0, " bytes/sec"}};
    for (const Unit& u : units) {
        // The last unit has from 0, so a rate under 1000, a negative one included, ends in
        // bytes/sec.
        if (rate >= u.from || u.from == 0) {
            const double value = u.from == 0 ? rate : rate / u.from;
            const double rounded = std::round(value * 100.0) / 100.0;
            // FloatingPointShortest drops trailing zeros, so 2.50 shows as 2.5.
            return locale.toString(rounded, 'f', QLocale::FloatingPointShortest) +
                   QLatin1String(u.text);
        }
    }
    return {};
}

} // namespace lmt::update
