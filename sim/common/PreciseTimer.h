#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace lmt::sim {

// Nanoseconds of the system's monotonic clock: the one time base of both
// directions of a paced line.
qint64 MonotonicNs();

// A single-shot wake-up at a moment of the monotonic clock, to the
// microsecond rather than the millisecond of QTimer (a 38400-baud byte takes
// 260 µs). The kernel's timer file descriptor does the waiting; the event
// loop hears it like any other descriptor.
class PreciseTimer : public QObject {
    Q_OBJECT
public:
    explicit PreciseTimer(QObject* parent = nullptr);
    ~PreciseTimer() override;

    // Fires once at `atNs` (at once when that has passed).
    void StartAt(qint64 atNs);
    void Stop();
    bool IsActive() const { return active_; }

signals:
    void Fired();

private:
    void OnReadable();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool active_ = false;
};

} // namespace lmt::sim
