/*
 * Delays bytes until the moment they would have arrived over a serial line. Send appends each
 * write to a queue of runs, merging it into the last run when it follows without a gap, and arms
 * the precise timer for the front run. Release, on each timer shot, cuts off the bytes that have
 * arrived, re-arms for the next one, and calls the sink last.
 */
#include "LinePacer.h"

#include <algorithm>

namespace lmt::sim {

LinePacer::LinePacer(int baud, Sink sink, QObject* parent)
    : QObject(parent), baud_(baud), byteNs_(baud > 0 ? 10'000'000'000LL / baud : 0),
      sink_(std::move(sink)) {
    connect(&timer_, &PreciseTimer::Fired, this, &LinePacer::Release);
}

void LinePacer::Send(const QByteArray& bytes, qint64 sentNs) {
    if (bytes.isEmpty())
        return;
    const qint64 now = sentNs >= 0 ? sentNs : MonotonicNs();
    if (baud_ <= 0) {
        sink_(bytes, now);
        return;
    }
    if (pending_ + bytes.size() > MaxPending)
        return;
    // The first bit goes out when it was sent, or when the line is free.
    const qint64 start = std::max(now, lastArrivalNs_);
    // Arrival of this write's first byte, one byte time after the line is free. At 9600 baud on an
    // idle line at t=0, a 3-byte write arrives at 1,041,666 ns, and its last byte at 3,124,998 ns.
    const qint64 first = start + byteNs_;
    // Merged only when the new first byte falls exactly one byte time after the end of the last
    // run.
    if (!runs_.empty() &&
        runs_.back().firstArrivalNs + qint64(runs_.back().bytes.size()) * byteNs_ == first)
        runs_.back().bytes += bytes;
    else
        runs_.push_back({bytes, first});
    pending_ += bytes.size();
    lastArrivalNs_ = first + qint64(bytes.size() - 1) * byteNs_;
    if (!timer_.IsActive())
        timer_.StartAt(runs_.front().firstArrivalNs);
}

void LinePacer::Clear() {
    runs_.clear();
    pending_ = 0;
    lastArrivalNs_ = 0;
    timer_.Stop();
}

void LinePacer::Release() {
    if (runs_.empty())
        return;
    const qint64 now = MonotonicNs();
    Run& run = runs_.front();
    // The bytes of the first run that have arrived by now.
    const qint64 arrived =
        now < run.firstArrivalNs
            ? 0
            : std::min<qint64>(run.bytes.size(), (now - run.firstArrivalNs) / byteNs_ + 1);
    QByteArray out;
    qint64 lastArrival = 0;
    if (arrived > 0) {
        out = run.bytes.left(arrived);
        lastArrival = run.firstArrivalNs + (arrived - 1) * byteNs_;
        run.bytes.remove(0, arrived);
        run.firstArrivalNs += arrived * byteNs_;
        pending_ -= arrived;
        if (run.bytes.isEmpty())
            runs_.pop_front();
    }
    if (!runs_.empty())
        timer_.StartAt(runs_.front().firstArrivalNs);
    // Last: the sink may send again or clear.
    if (!out.isEmpty())
        sink_(out, lastArrival);
}

} // namespace lmt::sim
