#pragma once

#include <Clock.h>

#include <QDateTime>

namespace lmt {

// A clock that stands still until the test moves it, so dates in history
// entries, daylight-saving steps and graduation checks come out the same on
// every run.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime now = QDateTime(QDate(2025, 1, 1), QTime(12, 0))) : now_(now) {}
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime& now) { now_ = now; }
    void AdvanceSecs(qint64 secs) { now_ = now_.addSecs(secs); }

private:
    QDateTime now_;
};

} // namespace lmt
