/*
 * Turns a kernel timer descriptor on the monotonic clock into a single-shot Qt signal. StartAt
 * arms it at an absolute moment, the socket notifier reports the descriptor readable inside the
 * event loop, and OnReadable consumes the expiration count before emitting Fired. When
 * timerfd_create fails, fd_ stays -1 and no notifier is made, so StartAt and Stop do nothing and
 * Fired never comes.
 */
#include "PreciseTimer.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace lmt::sim {

Q_LOGGING_CATEGORY(lcPreciseTimer, "lmt.sim.timer", QtInfoMsg)

qint64 MonotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Two seconds and five nanoseconds give 2,000,000,005.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

PreciseTimer::PreciseTimer(QObject* parent) : QObject(parent) {
    fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) {
        qCCritical(lcPreciseTimer) << "timerfd_create:" << std::strerror(errno);
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &PreciseTimer::OnReadable);
}

PreciseTimer::~PreciseTimer() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void PreciseTimer::StartAt(qint64 atNs) {
    if (fd_ < 0)
        return;
    // Zero would disarm the timer: a moment already past is the first
    // nanosecond of the clock instead, which fires at once.
    atNs = std::max<qint64>(atNs, 1);
    itimerspec when{};
    // The moment is absolute (TFD_TIMER_ABSTIME); 1,500,000,000 ns splits into 1 s and 500,000,000
    // ns.
    when.it_value.tv_sec = time_t(atNs / 1000000000);
    when.it_value.tv_nsec = long(atNs % 1000000000);
    if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &when, nullptr) == 0)
        active_ = true;
}

void PreciseTimer::Stop() {
    if (fd_ < 0)
        return;
    // An all-zero it_value disarms the timer, so a pending expiration no longer fires.
    itimerspec when{};
    ::timerfd_settime(fd_, 0, &when, nullptr);
    active_ = false;
}

void PreciseTimer::OnReadable() {
    quint64 expirations = 0;
    // Reading the eight-byte counter resets it and clears readability; without the read the
    // notifier would keep reporting the descriptor.
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations)
        return; // disarmed or re-armed since it became readable
    active_ = false;
    emit Fired();
}

} // namespace lmt::sim
