#pragma once

#include <SerialLine.h>

#include <QStringList>

namespace lmt {

// An in-memory serial line for unit tests: the test feeds bytes as if the
// device sent them, reads what the engine wrote, and can refuse to open, fail
// like an unplugged device, or swallow writes (a stalled line).
class FakeSerialLine : public SerialLine {
    Q_OBJECT
public:
    explicit FakeSerialLine(QObject* parent = nullptr) : SerialLine(parent) {}

    // Behaviour knobs.
    QStringList openable; // names that open; empty = every name opens
    bool stalled = false; // writes vanish without reaching `written`

    // Test side.
    void Feed(const QByteArray& bytes) {
        in_.append(bytes);
        Q_EMIT ReadyRead();
    }
    QByteArray TakeWritten() { return std::exchange(written_, {}); }
    const QByteArray& Written() const { return written_; }
    int Baud() const { return baud_; }
    QStringList opened; // every name Open() was called with
    void Unplug(const QString& reason = QStringLiteral("device unplugged")) {
        open_ = false;
        Q_EMIT Failed(reason);
    }

    bool Open(const QString& name, int baud) override {
        opened << name;
        if (!openable.isEmpty() && !openable.contains(name))
            return false;
        name_ = name;
        baud_ = baud;
        open_ = true;
        in_.clear();
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    QString Name() const override { return name_; }
    bool SetBaudRate(int baud) override {
        baud_ = baud;
        return open_;
    }
    qint64 Write(const QByteArray& bytes) override {
        if (!open_)
            return -1;
        if (!stalled)
            written_.append(bytes);
        return bytes.size();
    }
    qint64 BytesAvailable() const override { return in_.size(); }
    QByteArray ReadAll() override { return std::exchange(in_, {}); }
    void Clear() override { in_.clear(); }
    QString ErrorString() const override { return open_ ? QString() : QStringLiteral("not open"); }

private:
    QString name_;
    int baud_ = 0;
    bool open_ = false;
    QByteArray in_;
    QByteArray written_;
};

} // namespace lmt
