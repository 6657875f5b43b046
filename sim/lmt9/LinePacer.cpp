/*
 * Send queues bytes and, when none were waiting, restarts the burst clock and the timer; each
 * tick, Release hands the sink whatever the line could have carried since the burst began. A baud
 * of 0 or less skips the queue.
 */
#include "LinePacer.h"

#include <algorithm>

namespace lmt::sim {

LinePacer::LinePacer(int baud, Sink sink, QObject* parent)
    : QObject(parent), baud_(baud), sink_(std::move(sink)) {
    timer_.setTimerType(Qt::PreciseTimer);
    // One tick per byte at slow rates, every millisecond at fast ones.
    timer_.setInterval(baud_ > 0 ? std::clamp(10000 / baud_, 1, 50) : 1);
    connect(&timer_, &QTimer::timeout, this, &LinePacer::Release);
}

void LinePacer::Send(const QByteArray& bytes) {
    if (baud_ <= 0) {
        sink_(bytes);
        return;
    }
    if (pending_.isEmpty()) {
        since_.start();
        sent_ = 0;
        timer_.start();
    }
    pending_ += bytes;
}

void LinePacer::Clear() {
    pending_.clear();
    timer_.stop();
}

void LinePacer::Release() {
    // This is the number of bytes the line could carry so far, less those already let out. At 9600
    // baud after 5 ms, 5e6·9600/10/1e9 gives 4.8, which truncates to 4 bytes.
    const qint64 due = since_.nsecsElapsed() * baud_ / 10 / 1000000000LL - sent_;
    if (due <= 0)
        return;
    const qsizetype n = std::min<qsizetype>(due, pending_.size());
    const QByteArray out = pending_.left(n);
    pending_.remove(0, n);
    sent_ += n;
    if (pending_.isEmpty())
        timer_.stop();
    sink_(out);
}

} // namespace lmt::sim
