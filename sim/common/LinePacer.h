#pragma once

#include <common/PreciseTimer.h>

#include <QByteArray>
#include <QObject>

#include <deque>
#include <functional>

namespace lmt::sim {

// One direction of a serial line at `baud` (8N1: ten bits a byte), kept as
// a byte clock: a byte takes exactly 10/baud seconds on the wire, the bytes
// of a write follow each other without a pause, and a write made while the
// line is busy starts when the byte before it has left. Each byte reaches
// the sink at the moment its last bit would have arrived, to the
// microsecond; the sink also hears that moment, so whatever it sends in
// reply can start from it rather than from when the event loop woke up.
// Nothing leaves from inside Send(). Baud 0 passes everything on at once.
class LinePacer : public QObject {
    Q_OBJECT
public:
    // bytes arrived; the last of them at lastArrivalNs (MonotonicNs()).
    using Sink = std::function<void(const QByteArray& bytes, qint64 lastArrivalNs)>;

    // Nobody reads a line faster than it carries; bytes that would make the
    // queue longer than this are dropped whole.
    static constexpr qsizetype MaxPending = 64 * 1024;

    LinePacer(int baud, Sink sink, QObject* parent = nullptr);

    int Baud() const { return baud_; }
    qint64 ByteNs() const { return byteNs_; }
    // Queues bytes that were sent at sentNs (the moment what they answer
    // arrived); -1: now.
    void Send(const QByteArray& bytes, qint64 sentNs = -1);
    // Bytes still waiting are lost (the cable was pulled).
    void Clear();
    qsizetype Pending() const { return pending_; }
    // When the last byte queued so far arrives (MonotonicNs()): the line is
    // busy until then. 0 when nothing was queued since the start or Clear().
    qint64 BusyUntilNs() const { return lastArrivalNs_; }

private:
    // Bytes that follow each other on the wire; byte k arrives at
    // firstArrivalNs + k * byteNs_.
    struct Run {
        QByteArray bytes;
        qint64 firstArrivalNs;
    };
    void Release();

    int baud_;
    qint64 byteNs_;
    Sink sink_;
    std::deque<Run> runs_;
    qsizetype pending_ = 0;
    qint64 lastArrivalNs_ = 0; // of the last byte queued: the line is busy until then
    PreciseTimer timer_;
};

} // namespace lmt::sim
