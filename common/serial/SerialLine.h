#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace lmt {

// A serial port as the engines see it: open by name at a baud rate (8N1, no
// flow control), write, read what has arrived, and two signals. The real one
// wraps QSerialPort; tests use FakeSerialLine.
class SerialLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialLine() override = default;

    virtual bool Open(const QString& name, int baud) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual QString Name() const = 0;
    virtual bool SetBaudRate(int baud) = 0;
    virtual qint64 Write(const QByteArray& bytes) = 0;
    virtual qint64 BytesAvailable() const = 0;
    virtual QByteArray ReadAll() = 0;
    virtual void Clear() = 0; // drops what waits in both directions
    virtual QString ErrorString() const = 0;

Q_SIGNALS:
    void ReadyRead();
    // The device went away (unplugged adapter, closed pseudo-terminal, I/O error).
    // Emitted once; the line is closed when it arrives.
    void Failed(const QString& reason);
};

// The computer's serial ports, by name, in the order the system lists them.
QStringList EnumerateSerialPorts();

} // namespace lmt
