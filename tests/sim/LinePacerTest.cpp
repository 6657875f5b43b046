#include "LinePacer.h"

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
    void Take(const QByteArray& b) {
        bytes += b;
        ++chunks;
        emit Got();
    }
signals:
    void Got();
};

TEST(LinePacer, NoFasterThanTheLine) {
    Collector sink;
    LinePacer pacer(9600, [&](const QByteArray& b) { sink.Take(b); });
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
    LinePacer unpaced(0, [&](const QByteArray& b) { sink.Take(b); });
    unpaced.Send("abc");
    EXPECT_EQ(sink.bytes, QByteArray("abc"));

    LinePacer paced(300, [&](const QByteArray& b) { sink.Take(b); });
    paced.Send("0123456789");
    paced.Clear();
    EXPECT_EQ(paced.Pending(), 0);
    paced.Send("x");
    ASSERT_TRUE(WaitForSignal(&sink, &Collector::Got, 3000));
    EXPECT_EQ(sink.bytes, QByteArray("abcx"));
}

// Nobody reads faster than the line: what would overfill the queue is dropped
// whole, and what fits still goes out.
TEST(LinePacer, OverfullQueueDropsTheWholeWrite) {
    Collector sink;
    LinePacer pacer(300, [&](const QByteArray& b) { sink.Take(b); });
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
