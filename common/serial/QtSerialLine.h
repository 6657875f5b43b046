/*
 * Implements SerialLine over a QSerialPort. Open closes any earlier port, sets 8N1 without flow
 * control and asks Linux drivers for low latency. Write flushes at once. Port errors other than
 * time-outs close the port and emit Failed with the port's error string.
 */
#pragma once

#include "SerialLine.h"

#include <QSerialPort>

namespace lmt {

class QtSerialLine : public SerialLine {
    Q_OBJECT
public:
    explicit QtSerialLine(QObject* parent = nullptr);
    ~QtSerialLine() override;

    bool Open(const QString& name, int baud) override;
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    QString Name() const override { return name_; }
    bool SetBaudRate(int baud) override;
    qint64 Write(const QByteArray& bytes) override;
    qint64 BytesAvailable() const override { return port_.bytesAvailable(); }
    QByteArray ReadAll() override;
    void Clear() override;
    QString ErrorString() const override { return port_.errorString(); }

private:
    void OnError(QSerialPort::SerialPortError error);
    void Fail(const QString& reason);
    void SetLowLatency();

    QSerialPort port_;
    QString name_;
};

} // namespace lmt
