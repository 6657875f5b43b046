#pragma once

// A FakeSerialLine with the simulator's device model behind it: what the tool
// writes reaches the model, its replies come back on the next turn of the
// event loop, unpaced. Transfers run in-process and fast.
#include <lmt67/Lmt67Device.h>

#include <support/FakeSerialLine.h>

#include <QElapsedTimer>
#include <QTimer>

namespace lmt::test67 {

using lmt::sim::Lmt67Device;

class DeviceLine : public lmt::FakeSerialLine {
public:
    explicit DeviceLine(std::function<QDateTime()> now) : device(std::move(now)) { clock_.start(); }

    Lmt67Device device;
    QStringList log; // what the device did

    qint64 Write(const QByteArray& bytes) override {
        const qint64 n = FakeSerialLine::Write(bytes);
        if (n <= 0)
            return n;
        const QList<QByteArray> replies = device.Feed(bytes, clock_.elapsed());
        log += device.TakeLog();
        for (const QByteArray& reply : replies)
            QTimer::singleShot(0, this, [this, reply] {
                if (IsOpen())
                    Feed(reply);
            });
        return n;
    }

private:
    QElapsedTimer clock_;
};

} // namespace lmt::test67
