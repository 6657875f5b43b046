/*
 * Runs a Lmt9Simulator in-process with a fixed clock. Everything it outputs collects in `out_`.
 * Send and SendBytes feed bytes in, then Decode sorts the output into ACKs, NACKs, frames and
 * faults. When asked, Decode also ACKs each new frame so the simulator can release the next queued
 * one. Login runs the challenge handshake through Send, and the free functions build request
 * frames for the tests.
 */
#include "SimHarness.h"

#include "Commands.h"
#include "Login.h"

namespace lmt::sim::test {

SimConfig SimHarness::DefaultConfig() {
    SimConfig c;
    c.seed = 7;
    c.clockStart = QDateTime(QDate(2025, 1, 15), QTime(12, 0));
    return c;
}

// The clock starts at the same moment as DefaultConfig's clockStart.
SimHarness::SimHarness(SimConfig config)
    : clock(QDateTime(QDate(2025, 1, 15), QTime(12, 0))),
      sim(std::make_unique<Lmt9Simulator>(config, clock)), reader_([] { return true; }) {
    // Output is only buffered here, and Decode or TakeRaw picks it up.
    QObject::connect(sim.get(), &Lmt9Simulator::Output, [this](const QByteArray& b) { out_ += b; });
}

QByteArray SimHarness::TakeRaw() {
    QByteArray raw = out_;
    out_.clear();
    return raw;
}

SimHarness::Reply SimHarness::Send(const LimiterMessage& message, bool ackFrames) {
    return SendBytes(EncodeFrame(message), ackFrames);
}

SimHarness::Reply SimHarness::SendBytes(const QByteArray& bytes, bool ackFrames) {
    sim->Feed(bytes);
    return Decode(ackFrames);
}

SimHarness::Reply SimHarness::Decode(bool ackFrames) {
    Reply reply;
    // ACKing a frame lets the next queued one out; go on until all is quiet.
    for (int round = 0; round < 100 && !out_.isEmpty(); ++round) {
        std::vector<FrameEvent> events;
        reader_.Feed(TakeRaw(), events);
        int newFrames = 0;
        for (FrameEvent& e : events) {
            switch (e.kind) {
            case FrameEvent::Kind::Ack:
                ++reply.acks;
                break;
            case FrameEvent::Kind::Nack:
                ++reply.nacks;
                break;
            case FrameEvent::Kind::Frame:
                reply.frames.push_back(e.message);
                ++newFrames;
                break;
            default:
                reply.faults.push_back(e);
                break;
            }
        }
        // The ACKs go in after the whole batch has been sorted, and whatever they release is read
        // in the next round.
        if (ackFrames)
            for (int i = 0; i < newFrames; ++i)
                sim->Feed(QByteArray(1, char(ACK)));
    }
    return reply;
}

bool SimHarness::Login() {
    const Reply challenge = Send(Plain(Cmd::Login));
    // The challenge has to arrive as a single Login2 frame.
    if (!challenge.Only() || challenge.Only()->Command() != Cmd::Login2)
        return false;
    uint8_t r1 = 0, r2 = 0;
    ItIsIResult(challenge.Only()->Data[2], challenge.Only()->Data[3], r1, r2);
    const Reply alive = Send(LimiterMessage::Make({Cmd::Login3, r1, r2}));
    return alive.Only() && alive.Only()->Command() == Cmd::Alive;
}

LimiterMessage ReadRequest(uint8_t count, uint8_t bank, uint16_t address) {
    return LimiterMessage::Make({Cmd::Read, count, bank, uint8_t(address >> 8), uint8_t(address)});
}

LimiterMessage WriteRequest(uint8_t bank, uint16_t address, const std::vector<uint8_t>& data) {
    LimiterMessage m;
    // Length counts the five header bytes (command, count, bank, address high, address low) plus
    // the data, which starts at Data[6].
    m.Length = uint8_t(5 + data.size());
    m.Data[1] = Cmd::Write;
    m.Data[2] = uint8_t(data.size());
    m.Data[3] = bank;
    m.Data[4] = uint8_t(address >> 8);
    m.Data[5] = uint8_t(address);
    for (size_t i = 0; i < data.size(); ++i)
        m.Data[6 + i] = data[i];
    // The CRC is computed last, once every byte is in place.
    CalculateCRC(m);
    return m;
}

LimiterMessage Plain(uint8_t command) {
    return LimiterMessage::Make({command});
}

} // namespace lmt::sim::test
