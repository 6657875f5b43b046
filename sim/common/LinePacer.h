#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace lmt::sim {

// Lets bytes out no faster than a serial line at `baud` would carry them
// (8N1: ten bits per byte): byte k of a burst leaves at (k + 1) character
// times after the burst began. A timer runs only while bytes wait; nothing
// leaves from inside Send(). Baud 0 passes everything on at once.
class LinePacer : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QByteArray&)>;

    // Nobody reads a line faster than it carries; bytes that would make the
    // queue longer than this are dropped whole.
    static constexpr qsizetype MaxPending = 64 * 1024;

    LinePacer(int baud, Sink sink, QObject* parent = nullptr);

    int Baud() const { return baud_; }
    void Send(const QByteArray& bytes);
    // Bytes still waiting are lost (the cable was pulled).
    void Clear();
    qsizetype Pending() const { return pending_.size(); }

private:
    void Release();

    int baud_;
    Sink sink_;
    QByteArray pending_;
    QTimer timer_;
    QElapsedTimer since_; // start of the current burst
    qint64 sent_ = 0;     // bytes let out since then
};

} // namespace lmt::sim
