#pragma once

#include <QDateTime>

namespace lmt {

// Source of the current time, injected wherever behaviour depends on the date.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0; // local time
};

class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    static SystemClock& Instance() {
        static SystemClock clock;
        return clock;
    }
};

} // namespace lmt
