/*
 * Sizes the wire traffic of one memory read by encoding the same request and answer frames the
 * device exchanges, and brings a ClientCore to the point where the limiter behind the local server
 * answers.
 */
#include "ClientBench.h"

#include <Commands.h>
#include <Frame.h>
#include <MemoryMap.h>
#include <Wait.h>

#include <support/DuplexLimit.h>

#include <cstdio>
#include <vector>

namespace lmt::bench {

using client::ClientCore;

double WireMs(int bytes) {
    return LineMs(bytes);
}

namespace {

// Rebuilds a device's answer to a read of block: the command, the count, the three wire address
// bytes and then the block's data. The CRC is added so EncodeFrame stuffs the same bytes as on the
// line.
LimiterMessage AnswerFrame(const client::MemoryBlock& block, const mem::WireAddress& wire) {
    const uint8_t count = uint8_t(block.Count());
    std::vector<uint8_t> answer = {Cmd::ReadAnswer, count, wire.bank, wire.high, wire.low};
    for (char b : block.bytes)
        answer.push_back(uint8_t(b));
    LimiterMessage a;
    a.Length = uint8_t(answer.size());
    for (size_t i = 0; i < answer.size(); ++i)
        a.Data[1 + i] = answer[i];
    CalculateCRC(a);
    return a;
}

} // namespace

int ExchangeBytes(const client::MemoryBlock& block) {
    const auto wire = mem::ToWire(block.area, block.address);
    const uint8_t count = uint8_t(block.Count());
    const LimiterMessage request =
        LimiterMessage::Make({Cmd::Read, count, wire->bank, wire->high, wire->low});
    return int(EncodeFrame(request).size()) + 1 + AnswerFrameBytes(block) + 1;
}

int AnswerFrameBytes(const client::MemoryBlock& block) {
    const auto wire = mem::ToWire(block.area, block.address);
    return int(EncodeFrame(AnswerFrame(block, *wire)).size());
}

// After a failed connect the core disconnects and waits up to 100 ms for Disconnected, so each of
// the 50 attempts starts from a closed link; the login gives up after at most about 55 s. Alive is
// then queued up to 50 times, with up to 300 ms each, until a limiter is present.
bool LogInAndWaitForLimiter(ClientCore& core) {
    bool in = false;
    for (int i = 0; i < 50 && !in; ++i) {
        core.Connect(QStringLiteral("127.0.0.1"));
        in = WaitForSignal(&core, &ClientCore::LoginAccepted, 1000);
        if (!in) {
            core.Disconnect();
            WaitForSignal(&core, &ClientCore::Disconnected, 100);
        }
    }
    if (!in) {
        std::fprintf(stderr, "no login at lmtserver\n");
        return false;
    }
    for (int i = 0; i < 50 && !core.LimiterPresent(); ++i) {
        core.QueueCommand(Cmd::Alive);
        WaitForSignal(&core, &ClientCore::MessageArrived, 300,
                      [&] { return core.LimiterPresent(); });
    }
    if (!core.LimiterPresent() ||
        !WaitForSignal(&core, &ClientCore::SerialNumberArrived, 3000,
                       [&] { return core.Device().serialNumber.has_value(); })) {
        std::fprintf(stderr, "the limiter did not answer\n");
        return false;
    }
    return true;
}

} // namespace lmt::bench
