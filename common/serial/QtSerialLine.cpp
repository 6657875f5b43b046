#include "QtSerialLine.h"

#include <QLoggingCategory>
#include <QSerialPortInfo>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

Q_LOGGING_CATEGORY(lcSerial, "lmt.serial")

namespace lmt {

QStringList EnumerateSerialPorts() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}

QtSerialLine::QtSerialLine(QObject* parent) : SerialLine(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &SerialLine::ReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialLine::OnError);
}

QtSerialLine::~QtSerialLine() {
    port_.close();
}

bool QtSerialLine::Open(const QString& name, int baud) {
    Close();
    name_ = name;
    // A name with a slash is a device path (a pseudo-terminal of the simulator);
    // QSerialPort takes it as the system location.
    port_.setPortName(name);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.setBaudRate(baud)) {
        port_.close();
        return false;
    }
    SetLowLatency();
    port_.clear();
    return true;
}

void QtSerialLine::Close() {
    if (port_.isOpen())
        port_.close();
}

bool QtSerialLine::SetBaudRate(int baud) {
    return port_.isOpen() && port_.setBaudRate(baud);
}

qint64 QtSerialLine::Write(const QByteArray& bytes) {
    if (!port_.isOpen())
        return -1;
    const qint64 written = port_.write(bytes);
    // QSerialPort would hand the bytes to the system only when the event
    // loop next looks at the port; an ACK or the next request that waits a
    // turn of the loop (with three clients' lines in it) keeps the device's
    // direction idle. flush() writes what the driver takes now, without
    // blocking; the rest still goes on the next turn.
    if (written > 0)
        port_.flush();
    return written;
}

QByteArray QtSerialLine::ReadAll() {
    return port_.isOpen() ? port_.readAll() : QByteArray();
}

void QtSerialLine::Clear() {
    if (port_.isOpen())
        port_.clear();
}

// USB adapters hold short packets for ~16 ms unless told otherwise; the
// link's ACK timing wants them at once. Where the driver does not offer it
// (pseudo-terminals, built-in UARTs) nothing changes.
void QtSerialLine::SetLowLatency() {
#ifdef Q_OS_LINUX
    const int fd = int(port_.handle());
    serial_struct ss{};
    if (fd >= 0 && ::ioctl(fd, TIOCGSERIAL, &ss) == 0) {
        ss.flags |= ASYNC_LOW_LATENCY;
        if (::ioctl(fd, TIOCSSERIAL, &ss) != 0)
            qCDebug(lcSerial) << "low latency not available on" << name_;
    }
#endif
}

void QtSerialLine::OnError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        return;
    case QSerialPort::ResourceError:
    case QSerialPort::PermissionError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::NotOpenError:
    case QSerialPort::OpenError:
    case QSerialPort::UnsupportedOperationError:
    case QSerialPort::UnknownError:
        if (port_.isOpen())
            Fail(port_.errorString());
        return;
    }
}

void QtSerialLine::Fail(const QString& reason) {
    qCInfo(lcSerial) << name_ << "failed:" << reason;
    port_.close();
    Q_EMIT Failed(reason);
}

} // namespace lmt
