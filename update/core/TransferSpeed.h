#pragma once

#include <QLocale>
#include <QString>

#include <array>

namespace lmt::update {

// The download window's speed: every 500 ms tick the byte count received so
// far goes into the newest of five samples (the oldest drops out); the rate is
// the mean growth per tick over the last four ticks, doubled (per second).
// The samples start at zero with the download's first tick.
class TransferSpeed {
public:
    static constexpr int TickMs = 500;

    void Tick(qint64 receivedSoFar);
    void Reset() { samples_.fill(0); }
    double BytesPerSecond() const;

private:
    std::array<qint64, 5> samples_{};
};

// "999 bytes/sec", "1.54 kb/sec", "2.5 Mb/sec", "3.2 Gb/sec": two decimals at
// most, the locale's decimal separator.
QString SpeedText(double bytesPerSecond, const QLocale& locale = QLocale());

} // namespace lmt::update
