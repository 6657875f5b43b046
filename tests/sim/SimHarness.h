#pragma once

#include "Frame.h"
#include <lmt9/Lmt9Simulator.h>

#include <support/ManualClock.h>

#include <QByteArray>
#include <QObject>

#include <memory>
#include <vector>

namespace lmt::sim::test {

// A simulator without transport, driven the way the server drives it: frames
// in, the device's ACK/NACK and frames out, every frame of the device ACKed
// unless the test says otherwise.
class SimHarness {
public:
    explicit SimHarness(SimConfig config = DefaultConfig());

    static SimConfig DefaultConfig();

    // What came back for one exchange.
    struct Reply {
        int acks = 0;
        int nacks = 0;
        std::vector<LimiterMessage> frames;
        std::vector<FrameEvent> faults; // anything the reader did not accept
        const LimiterMessage* Only() const { return frames.size() == 1 ? &frames[0] : nullptr; }
    };

    // Sends the frame; returns the device's answer bytes decoded. With
    // ackFrames every frame of the device is ACKed (so queued ones follow).
    Reply Send(const LimiterMessage& message, bool ackFrames = true);
    Reply SendBytes(const QByteArray& bytes, bool ackFrames = true);
    // Bytes written by the device since the last call (raw).
    QByteArray TakeRaw();

    // 8B -> 8C -> correct 8D -> 8A.
    bool Login();

    ManualClock clock;
    std::unique_ptr<Lmt9Simulator> sim;

private:
    Reply Decode(bool ackFrames);

    QByteArray out_;
    FrameReader reader_;
};

// Read request 88 / write request 87 payloads.
LimiterMessage ReadRequest(uint8_t count, uint8_t bank, uint16_t address);
LimiterMessage WriteRequest(uint8_t bank, uint16_t address, const std::vector<uint8_t>& data);
LimiterMessage Plain(uint8_t command);

} // namespace lmt::sim::test
