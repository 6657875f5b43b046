#include "RealTimeClock.h"

#include "Conversions.h"

namespace lmt::sim {

namespace {
bool IsBcd(uint8_t b) {
    return (b & 0x0F) <= 9 && (b >> 4) <= 9;
}
} // namespace

RealTimeClock::RealTimeClock(const Clock& host) : host_(host) {}

// The device time is a wall time without a zone; it is kept as a UTC
// QDateTime so that it runs evenly whatever the host's zone does.
QDateTime RealTimeClock::Now() const {
    return host_.Now().toUTC().addSecs(offsetSecs_);
}

void RealTimeClock::Set(const QDateTime& standardTime) {
    const QDateTime wall(standardTime.date(), standardTime.time(), Qt::UTC);
    offsetSecs_ = host_.Now().toUTC().secsTo(wall);
}

QDateTime RealTimeClock::HostStandardTime(const Clock& host) {
    const QDateTime local = host.Now();
    return local.isDaylightTime() ? local.addSecs(-3600) : local;
}

std::array<uint8_t, 8> RealTimeClock::Registers() const {
    const QDateTime now = Now();
    const QDate d = now.date();
    const QTime t = now.time();
    // Qt numbers Monday 1 .. Sunday 7; the limiter Sunday 1 .. Saturday 7.
    const int weekday = d.dayOfWeek() % 7 + 1;
    return {ByteToDallasFormat(uint8_t(t.second())),
            ByteToDallasFormat(uint8_t(t.minute())),
            ByteToDallasFormat(uint8_t(t.hour())),
            ByteToDallasFormat(uint8_t(weekday)),
            ByteToDallasFormat(uint8_t(d.day())),
            ByteToDallasFormat(uint8_t(d.month())),
            ByteToDallasFormat(uint8_t((d.year() - 2000) % 100)),
            control_};
}

void RealTimeClock::WriteRegisters(int first, const uint8_t* bytes, int count) {
    std::array<uint8_t, 8> regs = Registers();
    bool timeTouched = false;
    for (int i = 0; i < count; ++i) {
        const int reg = first + i;
        if (reg < 0 || reg >= 8)
            continue;
        regs[size_t(reg)] = bytes[i];
        if (reg < 7)
            timeTouched = true;
    }
    control_ = regs[7];
    if (!timeTouched)
        return;
    for (int i = 0; i < 7; ++i)
        if (!IsBcd(regs[size_t(i)]))
            return;
    // The weekday register is taken as written by the chip but follows from
    // the date here; the limiter reads it back consistent with the date.
    const QDate date(2000 + DallasFormatToByte(regs[6]), DallasFormatToByte(regs[5]),
                     DallasFormatToByte(regs[4]));
    const QTime time(DallasFormatToByte(regs[2]), DallasFormatToByte(regs[1]),
                     DallasFormatToByte(regs[0]));
    if (!date.isValid() || !time.isValid())
        return;
    Set(QDateTime(date, time));
}

} // namespace lmt::sim
