#include "LinePacer.h"

#include <algorithm>
#include <cmath>

namespace lmt::sim {

LinePacer::LinePacer(int baud, Sink sink, QObject* parent)
    : QObject(parent), baud_(baud), sink_(std::move(sink)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LinePacer::Release);
}

void LinePacer::Send(const QByteArray& bytes) {
    if (baud_ <= 0) {
        sink_(bytes);
        return;
    }
    if (pending_.size() + bytes.size() > MaxPending)
        return;
    if (pending_.isEmpty()) {
        since_.start();
        sent_ = 0;
    }
    pending_ += bytes;
    if (!timer_.isActive())
        timer_.start(int(std::ceil(10000.0 / baud_)));
}

void LinePacer::Clear() {
    pending_.clear();
    timer_.stop();
}

void LinePacer::Release() {
    if (pending_.isEmpty())
        return;
    const double charNs = 10.0e9 / baud_;
    const qint64 elapsed = since_.nsecsElapsed();
    const qint64 due = qint64(double(elapsed) / charNs) - sent_;
    QByteArray out;
    if (due > 0) {
        out = pending_.left(std::min<qsizetype>(due, pending_.size()));
        pending_.remove(0, out.size());
        sent_ += out.size();
    }
    if (!pending_.isEmpty()) {
        // Wake when the next byte has left the line.
        const double nextNs = double(sent_ + 1) * charNs - double(elapsed);
        timer_.start(int(std::max(1.0, std::ceil(nextNs / 1e6))));
    }
    // Last: the sink may send again or clear.
    if (!out.isEmpty())
        sink_(out);
}

} // namespace lmt::sim
