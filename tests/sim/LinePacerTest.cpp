#include <common/LinePacer.h>
#include <common/PreciseTimer.h>

#include "Wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

class Collector : public QObject {
    Q_OBJECT
public:
    QByteArray bytes;
    int chunks = 0;
    qint64 lastArrivalNs = 0;
    void Take(const QByteArray& b, qint64 arrivalNs = 0) {
        bytes += b;
        ++chunks;
        lastArrivalNs = arrivalNs;
        emit Got();
    }
    LinePacer::Sink Sink() {
        return [this](const QByteArray& b, qint64 at) { Take(b, at); };
    }
signals:
    void Got();
};

TEST(LinePacer, NoFasterThanTheLine) {
    Collector sink;
    LinePacer pacer(9600, sink.Sink());
    QByteArray data;
    for (int i = 0; i < 96; ++i)
        data.append(char(i));
    QElapsedTimer t;
    t.start();
    pacer.Send(data.left(40));
    pacer.Send(data.mid(40));
    EXPECT_TRUE(sink.bytes.isEmpty());
    ASSERT_TRUE(
        WaitForSignal(&sink, &Collector::Got, 3000, [&] { return sink.bytes.size() == 96; }));
    // 96 bytes of ten bits at 9600 baud take 100 ms on the line.
    EXPECT_GE(t.elapsed(), 95);
    EXPECT_EQ(sink.bytes, data);
    EXPECT_GT(sink.chunks, 5);
    EXPECT_EQ(pacer.Pending(), 0);
}

TEST(LinePacer, UnpacedAndCleared) {
    Collector sink;
    LinePacer unpaced(0, sink.Sink());
    unpaced.Send("abc");
    EXPECT_EQ(sink.bytes, QByteArray("abc"));

    LinePacer paced(300, sink.Sink());
    paced.Send("0123456789");
    paced.Clear();
    EXPECT_EQ(paced.Pending(), 0);
    paced.Send("x");
    ASSERT_TRUE(WaitForSignal(&sink, &Collector::Got, 3000));
    EXPECT_EQ(sink.bytes, QByteArray("abcx"));
}

// The line is a byte clock: a write made while the line is busy follows the
// byte before it without a pause, a reply sent at the moment what it answers
// arrived starts from that moment, and each byte arrives a byte's time after
// the one before - not rounded up to the event loop's milliseconds.
TEST(LinePacer, ByteClock) {
    Collector sink;
    LinePacer pacer(38400, sink.Sink());
    const qint64 byteNs = pacer.ByteNs();
    ASSERT_EQ(byteNs, 260416);

    const qint64 t0 = MonotonicNs();
    pacer.Send(QByteArray(10, 'a'), t0);
    pacer.Send(QByteArray(5, 'b'), t0);
    ASSERT_TRUE(
        WaitForSignal(&sink, &Collector::Got, 3000, [&] { return sink.bytes.size() == 15; }));
    EXPECT_EQ(sink.lastArrivalNs, t0 + 15 * byteNs);
    // Woken to the microsecond: 15 bytes are 3.9 ms on the wire.
    EXPECT_LT(MonotonicNs() - (t0 + 15 * byteNs), 2'000'000);

    // Sent at a moment already past (the arrival of the byte it answers):
    // the line was free then, so the byte arrives a byte's time after it.
    Collector reply;
    LinePacer idle(38400, reply.Sink());
    const qint64 earlier = MonotonicNs() - 1'000'000;
    idle.Send("c", earlier);
    ASSERT_TRUE(WaitForSignal(&reply, &Collector::Got, 3000));
    EXPECT_EQ(reply.lastArrivalNs, earlier + byteNs);
}

// Nobody reads faster than the line: what would overfill the queue is dropped
// whole, and what fits still goes out.
TEST(LinePacer, OverfullQueueDropsTheWholeWrite) {
    Collector sink;
    LinePacer pacer(300, sink.Sink());
    pacer.Send(QByteArray(LinePacer::MaxPending - 1, 'a'));
    pacer.Send("bc");
    EXPECT_EQ(pacer.Pending(), LinePacer::MaxPending - 1);
    pacer.Send("d");
    EXPECT_EQ(pacer.Pending(), LinePacer::MaxPending);
    pacer.Clear();
}

} // namespace
} // namespace lmt::sim::test

#include "LinePacerTest.moc"
