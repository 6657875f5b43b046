#pragma once

#include "Clock.h"

#include <QDateTime>

#include <array>
#include <cstdint>

namespace lmt::sim {

// The limiter's clock chip: it runs on standard (winter) time and shows the
// time as BCD registers (seconds, minutes, hours, weekday 1 = Sunday, day,
// month, year - 2000) followed by a control byte. It keeps an offset against
// the host clock, so it ticks with the real time.
class RealTimeClock {
public:
    explicit RealTimeClock(const Clock& host);

    // The device's current standard time (a wall time; its zone is not used).
    QDateTime Now() const;
    // Sets the clock to a wall time (date and time are taken, the zone ignored).
    void Set(const QDateTime& standardTime);
    // The host's local time on standard time: one hour back while the host's
    // zone is on daylight saving, as the client sets the limiter's clock.
    static QDateTime HostStandardTime(const Clock& host);

    // Registers 0..7 as the NVRAM shows them.
    std::array<uint8_t, 8> Registers() const;
    // Writes registers first..first+count-1 (only those below 8). The time is
    // taken over when the registers then form a valid date and time; invalid
    // contents leave the clock running as it was.
    void WriteRegisters(int first, const uint8_t* bytes, int count);

private:
    const Clock& host_;
    qint64 offsetSecs_ = 0;
    uint8_t control_ = 0;
};

} // namespace lmt::sim
