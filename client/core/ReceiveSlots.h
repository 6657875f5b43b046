#pragma once

#include <FrameLineCodec.h>
#include <LimiterMessage.h>

#include <QString>

#include <array>
#include <cstdint>

namespace lmt::client {

// One received frame waiting for the dispatcher.
struct RXMessageSlot {
    std::array<uint8_t, 50> RawFrame{}; // SOF, Length, stuffed payload, stuffed CRC, EOT
    int RawCount = 0;                   // bytes stored in RawFrame
    LimiterMessage Message;             // unstuffed; CRC as received
    bool Full = false;                  // waits for the dispatcher, which clears it
};

inline constexpr int ReceiveSlotCount = 10;

// The 10 receive slots shared by the line reader and the dispatcher. The reader
// fills a slot only while its Full is false and sets Full last; the dispatcher
// reads a slot only while Full is true and clears it last.
class ReceiveSlots {
public:
    // Number (1..10) of the first slot that is not full, or -1.
    int FindFreeRXMessageSlot() const;
    RXMessageSlot& Slot(int number) { return slots_[size_t(number - 1)]; }
    const RXMessageSlot& Slot(int number) const { return slots_[size_t(number - 1)]; }
    void Clear();

private:
    std::array<RXMessageSlot, ReceiveSlotCount> slots_{};
};

// What became of one frame line, in the terms of the diagnostic boxes.
enum class FrameLineResult {
    Accepted,     // Full set: hand the slot to the dispatcher
    BadlyFormed,  // first token is not SOF
    InvalidShape, // Length outside 1..16, or no EOT
    InvalidByte,  // a control byte F9-FF inside the payload or CRC
    BadCrc,       // the CRC does not match
};

// Reads one line by the receiving rules of the frame-line codec into slot: RawFrame holds the
// frame's tokens (up to its EOT), Message the unstuffed message. Only Accepted leaves Full set.
FrameLineResult ParseFrameLine(const QString& line, RXMessageSlot& slot);

} // namespace lmt::client
