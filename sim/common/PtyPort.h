#pragma once

#include <common/LinePacer.h>
#include <common/LineTrace.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <thread>

namespace lmt::sim {

// The simulator's end of a pseudo-terminal. Programs open the other end (the
// slave, e.g. /dev/pts/7) as if it were a serial port. The simulator keeps the
// slave open itself, so that the line stays up while no program has it open.
// Both directions are paced like a real line at `baud` (ten bits a character):
// a reply takes as long as it would on the wire, and a byte the program writes
// reaches the device only once it would have arrived over the cable, so the
// device cannot act on a frame before its last byte is in. Each byte is handed
// in with the moment it arrived; what the device sends in reply (Send with
// that moment) starts on the wire from there. Baud 0: no pacing.
class PtyPort : public QObject {
    Q_OBJECT
public:
    explicit PtyPort(int baud, QObject* parent = nullptr);
    ~PtyPort() override;

    bool Open(QString* error);
    QString SlavePath() const { return slavePath_; }
    // Makes `path` a symbolic link to the slave (replacing an older link there,
    // never a file). Removed again when the port closes.
    bool MakeLink(const QString& path, QString* error);
    void Close();

    // Writes a trace of both directions to the file (see LineTrace).
    bool StartTrace(const QString& path, QString* error) { return trace_.Open(path, error); }

    // Queues bytes for the line, sent at sentNs (MonotonicNs(); -1: now).
    // Bytes that do not fit because nobody reads the line are lost, as on a
    // cable with nothing at its end.
    void Send(const QByteArray& bytes, qint64 sentNs = -1);
    // Bytes still waiting for the line are lost (the cable was pulled).
    // Bytes on their way in are lost too.
    void Clear() {
        pacer_.Clear();
        inbound_.Clear();
    }
    qsizetype Pending() const { return pacer_.Pending(); }
    // When what the device has sent so far will all have left it.
    qint64 SendBusyUntilNs() const { return pacer_.BusyUntilNs(); }

signals:
    // Bytes from the program; the last of them arrived at arrivalNs. Paced,
    // they come one at a time.
    void Received(const QByteArray& bytes, qint64 arrivalNs);

private:
    // The reader thread: waits on the master, stamps each read with the
    // moment it came in and hands it to the object's own thread.
    void ReadLoop();
    void StopReader();
    void WriteNow(const QByteArray& bytes, qint64 lastArrivalNs);
    void Arrived(const QByteArray& bytes, qint64 lastArrivalNs);

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString linkPath_;
    // A thread of its own reads the line, so that when the program's bytes
    // came in does not depend on what this thread's event loop is busy with
    // (pacing the other direction): the device answers from that moment.
    std::thread reader_;
    int wake_ = -1;     // eventfd that ends the reader
    LinePacer pacer_;   // device -> program
    LinePacer inbound_; // program -> device
    LineTrace trace_;
};

} // namespace lmt::sim
