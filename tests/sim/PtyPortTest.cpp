// The pseudo-terminal every simulated device talks on: paced output, input as
// it comes, and the --link symlink.
#include <common/PreciseTimer.h>
#include <common/PtyPort.h>

#include "Wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

// The program's end of the line, opened as a serial port.
struct FarEnd {
    QSerialPort port;
    QByteArray got;
    bool Open(const QString& path) {
        port.setPortName(path);
        return port.open(QIODevice::ReadWrite);
    }
    bool WaitFor(qsizetype n, int timeoutMs = 3000) {
        return WaitForSignal(&port, &QSerialPort::readyRead, timeoutMs, [&] {
            got += port.readAll();
            return got.size() >= n;
        });
    }
};

// A port at `baud` with the program's end open on it.
struct OpenLine {
    explicit OpenLine(int baud) : pty(baud) {}
    bool Open() {
        QString error;
        return pty.Open(&error) && far.Open(pty.SlavePath());
    }
    PtyPort pty;
    FarEnd far;
};

TEST(PtyPort, PacedOutputAndInputAsItComes) {
    OpenLine line(9600);
    ASSERT_TRUE(line.Open());
    PtyPort& pty = line.pty;
    FarEnd& far = line.far;

    QByteArray data;
    for (int i = 0; i < 96; ++i)
        data.append(char(i));
    QElapsedTimer t;
    t.start();
    pty.Send(data);
    ASSERT_TRUE(far.WaitFor(data.size()));
    // 96 bytes of ten bits at 9600 baud take 100 ms on the line.
    EXPECT_GE(t.elapsed(), 95);
    EXPECT_EQ(far.got, data);

    QByteArray in;
    QObject::connect(&pty, &PtyPort::Received, [&](const QByteArray& b) { in += b; });
    far.port.write(":I7D");
    far.port.flush();
    ASSERT_TRUE(WaitForSignal(&pty, &PtyPort::Received, 3000, [&] { return in.size() >= 4; }));
    EXPECT_EQ(in, QByteArray(":I7D"));

    // A pulled cable: what still waited never arrives; the next write does.
    pty.Send(QByteArray(50, 'x'));
    pty.Clear();
    EXPECT_EQ(pty.Pending(), 0);
    pty.Send("!");
    far.got.clear();
    ASSERT_TRUE(far.WaitFor(1));
    EXPECT_EQ(far.got, QByteArray("!"));
}

// The device answers from the moment the program's byte came in, whatever the
// simulator's own thread was busy with then (pacing the other direction).
TEST(PtyPort, InputKeepsTheMomentItCameInWhileTheLoopIsBusy) {
    OpenLine line(38400);
    ASSERT_TRUE(line.Open());
    qint64 arrival = 0;
    QObject::connect(&line.pty, &PtyPort::Received,
                     [&](const QByteArray&, qint64 at) { arrival = at; });
    const qint64 written = MonotonicNs();
    line.far.port.write(QByteArray(1, char(0xF9)));
    line.far.port.flush();
    QThread::msleep(50);
    ASSERT_TRUE(WaitForSignal(&line.pty, &PtyPort::Received, 3000));
    // One byte at 38400 baud (260 µs) after it was written, not 50 ms later.
    EXPECT_GE(arrival - written, 260'000);
    EXPECT_LT(arrival - written, 20'000'000);
}

TEST(PtyPort, UnpacedWritesAtOnce) {
    OpenLine line(0);
    ASSERT_TRUE(line.Open());
    line.pty.Send(QByteArray(500, 'u'));
    EXPECT_EQ(line.pty.Pending(), 0);
    ASSERT_TRUE(line.far.WaitFor(500));
}

// --link: an old link is replaced, anything else at the name is kept, and on
// closing only a link that still points at this terminal goes.
TEST(PtyPort, Link) {
    QTemporaryDir dir;
    const QString stale = dir.filePath(QStringLiteral("stale"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), stale));
    const QString file = dir.filePath(QStringLiteral("file"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }

    struct Case {
        QString path;
        bool made;
    } cases[] = {{dir.filePath(QStringLiteral("new")), true}, {stale, true}, {file, false}};
    for (const Case& c : cases) {
        PtyPort pty(0);
        QString error;
        ASSERT_TRUE(pty.Open(&error));
        EXPECT_EQ(pty.MakeLink(c.path, &error), c.made) << c.path.toStdString();
        if (c.made) {
            EXPECT_EQ(QFileInfo(c.path).symLinkTarget(), pty.SlavePath());
            pty.Close();
            EXPECT_FALSE(QFileInfo(c.path).isSymLink()) << c.path.toStdString();
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));

    // Another simulator took the name meanwhile: its link stays.
    const QString shared = dir.filePath(QStringLiteral("shared"));
    PtyPort first(0);
    QString error;
    ASSERT_TRUE(first.Open(&error));
    ASSERT_TRUE(first.MakeLink(shared, &error));
    PtyPort second(0);
    ASSERT_TRUE(second.Open(&error));
    ASSERT_TRUE(second.MakeLink(shared, &error));
    first.Close();
    EXPECT_EQ(QFileInfo(shared).symLinkTarget(), second.SlavePath());
}

} // namespace
} // namespace lmt::sim::test
