// With an answer delay the simulated limiter is a device that handles one
// command at a time: it ACKs a frame when it takes it up, works, answers, and
// only then takes up the next. Pipelined reads therefore cost each the ACK and
// the answer on the wire plus the working time, one after the other; no
// program can get more out of it.
#include "SimHarness.h"

#include "Commands.h"
#include "Login.h"
#include <common/LinePacer.h>
#include <common/PreciseTimer.h>

#include <Wait.h>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

// The device's direction paced at 38400 baud and read like the server reads
// it: every frame of the device is ACKed as soon as it has arrived.
class PacedDevice : public QObject {
    Q_OBJECT
public:
    explicit PacedDevice(int answerDelayMs)
        : config_(Config(answerDelayMs)), clock_(QDateTime(QDate(2025, 1, 15), QTime(12, 0))),
          sim_(config_, clock_),
          toHost_(38400, [this](const QByteArray& b, qint64 at) { Arrived(b, at); }),
          reader_([] { return true; }) {
        sim_.SetLineClock([this] { return toHost_.BusyUntilNs(); });
        connect(&sim_, &Lmt9Simulator::Output, this,
                [this](const QByteArray& b, qint64 sentNs) { toHost_.Send(b, sentNs); });
    }

    struct Event {
        FrameEvent::Kind kind;
        uint8_t command = 0;
    };

    Lmt9Simulator& Sim() { return sim_; }
    qint64 ByteNs() const { return toHost_.ByteNs(); }
    std::vector<Event> events;
    std::vector<LimiterMessage> frames;
    qint64 bytes = 0;         // arrived from the device
    qint64 lastArrivalNs = 0; // of the last of them

    bool WaitForFrames(size_t count, int ms) {
        return WaitForSignal(this, &PacedDevice::Got, ms, [&] { return frames.size() >= count; });
    }
    void Clear() {
        events.clear();
        frames.clear();
        bytes = 0;
    }

signals:
    void Got();

private:
    static SimConfig Config(int answerDelayMs) {
        SimConfig c = SimHarness::DefaultConfig();
        c.answerDelayMs = answerDelayMs;
        return c;
    }
    void Arrived(const QByteArray& b, qint64 at) {
        bytes += b.size();
        lastArrivalNs = at;
        std::vector<FrameEvent> got;
        reader_.Feed(b, got);
        for (const FrameEvent& e : got) {
            events.push_back(
                {e.kind, e.kind == FrameEvent::Kind::Frame ? e.message.Command() : uint8_t(0)});
            if (e.kind == FrameEvent::Kind::Frame) {
                frames.push_back(e.message);
                sim_.Feed(QByteArray(1, char(ACK)));
            }
        }
        emit Got();
    }

    SimConfig config_;
    ManualClock clock_;
    Lmt9Simulator sim_;
    LinePacer toHost_;
    FrameReader reader_;
};

bool LogIn(PacedDevice& d) {
    d.Sim().Feed(EncodeFrame(Plain(Cmd::Login)));
    if (!d.WaitForFrames(1, 3000) || d.frames[0].Command() != Cmd::Login2)
        return false;
    uint8_t r1 = 0, r2 = 0;
    ItIsIResult(d.frames[0].Data[2], d.frames[0].Data[3], r1, r2);
    d.Sim().Feed(EncodeFrame(LimiterMessage::Make({Cmd::Login3, r1, r2})));
    return d.WaitForFrames(2, 3000) && d.frames[1].Command() == Cmd::Alive;
}

TEST(SerialDevice, PipelinedReadsTakeTheirWorkAndWireTimeOneAfterTheOther) {
    constexpr int N = 5;
    constexpr int D = 20; // ms of work per read
    PacedDevice d(D);
    ASSERT_TRUE(LogIn(d));
    d.Clear();

    // All N requests are in the device's input at once.
    QByteArray requests;
    for (int i = 0; i < N; ++i)
        requests += EncodeFrame(ReadRequest(11, 1, uint16_t(0x0100 + i)));
    const qint64 t0 = MonotonicNs();
    d.Sim().Feed(requests, t0);
    ASSERT_TRUE(d.WaitForFrames(N, 5000));

    // ACK, answer, ACK, answer...: the next request is ACKed only once the
    // answer before it has gone out.
    ASSERT_EQ(d.events.size(), size_t(2 * N));
    for (int i = 0; i < N; ++i) {
        EXPECT_EQ(d.events[size_t(2 * i)].kind, FrameEvent::Kind::Ack) << i;
        EXPECT_EQ(d.events[size_t(2 * i + 1)].kind, FrameEvent::Kind::Frame) << i;
        EXPECT_EQ(d.frames[size_t(i)].Command(), Cmd::ReadAnswer);
        EXPECT_EQ(d.frames[size_t(i)].Data[5], uint8_t(i)) << "in order";
    }
    // N times (work + ACK and answer on the wire), on the byte clock, and
    // hardly more.
    const qint64 needNs = N * qint64(D) * 1000000 + d.bytes * d.ByteNs();
    const qint64 spanNs = d.lastArrivalNs - t0;
    EXPECT_GE(spanNs, needNs - 1000);
    EXPECT_LE(spanNs, needNs + 5000000) << "needed " << needNs / 1000 << " us";
}

} // namespace
} // namespace lmt::sim::test

#include "SerialDeviceTest.moc"
