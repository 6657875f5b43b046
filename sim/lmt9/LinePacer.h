#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace lmt::sim {

// Lets bytes out no faster than a serial line at `baud` would carry them
// (8N1: ten bits per byte). A timer runs only while bytes wait. Baud 0 passes
// everything on at once.
class LinePacer : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QByteArray&)>;

    LinePacer(int baud, Sink sink, QObject* parent = nullptr);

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
    QElapsedTimer since_;   // start of the current burst
    qint64 sent_ = 0;       // bytes let out since then
};

} // namespace lmt::sim
