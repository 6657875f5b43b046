#pragma once

#include <QDateTime>

namespace lmt {

// Source of the current time, injected wherever behaviour depends on the date.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;  // local time
};

class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    static SystemClock& Instance() {
        static SystemClock clock;
        return clock;
    }
};

// For tests: a clock that stands still until told otherwise.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2025, 1, 1), QTime(12, 0))) : now_(now) {}
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime& now) { now_ = now; }
    void AdvanceSecs(qint64 secs) { now_ = now_.addSecs(secs); }

private:
    QDateTime now_;
};

} // namespace lmt
