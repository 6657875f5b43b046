/*
 * Finds free receive slots and turns one received text line into a slot's raw frame and message.
 * FindFreeRXMessageSlot scans the slots in order and returns the same 1-based number that Slot()
 * takes. ParseFrameLine decodes by the codec's receive rules, stores the tokens and message, and
 * maps the codec's status onto the diagnostic results.
 */
#include "ReceiveSlots.h"

#include <algorithm>

namespace lmt::client {

int ReceiveSlots::FindFreeRXMessageSlot() const {
    for (int i = 0; i < ReceiveSlotCount; ++i)
        if (!slots_[size_t(i)].Full)
            return i + 1;
    return -1;
}

void ReceiveSlots::Clear() {
    for (RXMessageSlot& s : slots_)
        s = RXMessageSlot{};
}

FrameLineResult ParseFrameLine(const QString& line, RXMessageSlot& slot) {
    const DecodedFrameLine frame = DecodeFrameLine(line, FrameLineRules::Receive);
    // Zeroed first so bytes of an earlier, longer frame never remain after RawCount.
    slot.RawFrame.fill(0);
    // Clamped to the array's 50 bytes so the copy never writes past RawFrame.
    slot.RawCount = std::min<int>(frame.frameBytes, int(slot.RawFrame.size()));
    std::copy_n(frame.tokens.begin(), slot.RawCount, slot.RawFrame.begin());
    slot.Message = frame.message;
    // Only an accepted line marks the slot for the dispatcher; any other status leaves Full false.
    slot.Full = frame.status == FrameLineStatus::Accepted;
    switch (frame.status) {
    case FrameLineStatus::Accepted:
        return FrameLineResult::Accepted;
    case FrameLineStatus::NoSof:
        return FrameLineResult::BadlyFormed;
    case FrameLineStatus::BadLength:
    case FrameLineStatus::MissingEot:
        return FrameLineResult::InvalidShape;
    case FrameLineStatus::BadStuffing:
        return FrameLineResult::InvalidByte;
    case FrameLineStatus::BadCrc:
        return FrameLineResult::BadCrc;
    }
    // Reached only for a status outside the listed cases.
    return FrameLineResult::BadlyFormed;
}

} // namespace lmt::client
