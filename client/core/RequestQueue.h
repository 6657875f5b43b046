#pragma once

#include <LimiterMessage.h>

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace lmt::client {

inline constexpr int MaxRequestBytes = 11; // data bytes per read or write request

// The read request (88, or 9B to the display unit) for count bytes of an area (mem::Area),
// or nothing when the request cannot be expressed (area above 2, address out
// of the area, count 0 or above 11, the display asked for another area).
std::optional<LimiterMessage> MakeReadRequest(uint8_t area, int32_t address, uint8_t count,
                                              bool display);
// The write request (87, or 9A) with the first count bytes of data.
std::optional<LimiterMessage> MakeWriteRequest(uint8_t area, int32_t address, const uint8_t* data,
                                               uint8_t count, bool display);

// The frame line of a message: "$FD $LL ... $FF " and CR LF.
QByteArray FrameLine(const LimiterMessage& message);

struct TXMessageSlot {
    LimiterMessage Message;
    bool InUse = false;
};

inline constexpr int TransmitSlotCount = 10;

// The client's 10 transmit slots and the send routine. A message is written
// in the one call that queues it (Queue, QueueCommand): callers never take a
// slot, fill it and send it in steps, so a slot is in use only while
// SendMessageToLMT runs.
class RequestQueue {
public:
    // Writes one whole line on the connection; false when there is none.
    using LineWriter = std::function<bool(const QByteArray& line)>;

    explicit RequestQueue(LineWriter writer) : writer_(std::move(writer)) {}

    // Takes a slot for the message, computes its CRC and writes it as one frame
    // line before returning. False when it could not be written (no connection).
    bool Queue(const LimiterMessage& message);
    // A plain command without parameters (85, 83, 92, 80, 81 ...).
    bool QueueCommand(uint8_t command);

    // Number (1..10) of the first free slot, or -1.
    int FindFreeTXMessageSlot() const;

private:
    // Writes every slot in use, in slot order, each as one line, and frees it.
    // Without a connection the messages are dropped: they must not go out later
    // on another connection.
    bool SendMessageToLMT();

    LineWriter writer_;
    std::array<TXMessageSlot, TransmitSlotCount> slots_{};
};

} // namespace lmt::client
