#pragma once
// What the client benchmarks share: the line time of their reads, prompts
// that answer nothing, and the way in through the local server.

#include <core/ClientCore.h>
#include <core/MemoryBlock.h>

#include <Prompts.h>

namespace lmt::bench {

// Milliseconds that `bytes` take on a 38400 baud 8N1 line.
double WireMs(int bytes);

// The bench answers no question: waiting is the default.
class DefaultPrompts : public Prompts {
public:
    Button Ask(Kind, const QString&, const QString&, Buttons, Button defaultButton) override {
        return defaultButton;
    }
};

// Bytes on the line for one read: the request frame, its ACK, the answer
// frame and its ACK, each frame with its stuffing.
int ExchangeBytes(const client::MemoryBlock& block);
// The answer frame alone, with its stuffing.
int AnswerFrameBytes(const client::MemoryBlock& block);

// Connects `core` to 127.0.0.1 (retrying while the server starts), then waits
// for the limiter and its serial number. False, with the reason printed on
// standard error, when either does not come.
bool LogInAndWaitForLimiter(client::ClientCore& core);

} // namespace lmt::bench
