#include "ReceiveSlots.h"

#include <Conversions.h>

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

namespace {
// Hex digit as the line reader converts it: A-F and a-f, anything else is its
// code minus '0' (not checked, as the tokens are read back).
int DigitValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return int(u) - '0';
}
} // namespace

int LineTokens(const QString& line, uint8_t* out, int max) {
    int n = 0;
    const int length = int(line.size());
    for (int i = 0; i + 2 < length && n < max; ++i) {
        if (line[i] != QLatin1Char('$'))
            continue;
        out[n++] = uint8_t(DigitValue(line[i + 1]) * 16 + DigitValue(line[i + 2]));
        i += 2;
    }
    return n;
}

QString TokenDump(const uint8_t* bytes, int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += HexToString(bytes[i]);
    return text;
}

FrameLineResult ParseFrameLine(const QString& line, RXMessageSlot& slot) {
    slot.RawFrame.fill(0);
    slot.RawCount = 0;
    slot.Message = LimiterMessage{};
    slot.Full = false;

    uint8_t tokens[50];
    const int count = LineTokens(line, tokens, 50);
    if (count == 0 || tokens[0] != SOF)
        return FrameLineResult::BadlyFormed;

    // Store up to and including the first EOT, or until the record is full.
    int stored = 0;
    while (stored < count && stored < int(slot.RawFrame.size())) {
        slot.RawFrame[size_t(stored)] = tokens[stored];
        ++stored;
        if (tokens[stored - 1] == EOT)
            break;
    }
    slot.RawCount = stored;
    const uint8_t length = stored > 1 ? slot.RawFrame[1] : 0;
    slot.Message.Length = length;
    if (slot.RawFrame[0] != SOF || length < 1 || length > MaxPayload ||
        slot.RawFrame[size_t(stored - 1)] != EOT)
        return FrameLineResult::InvalidShape;

    slot.Full = true;
    // Unstuffing: F8 escapes the next byte (ORed with F0); F9-FF may not occur.
    int pos = 2;
    auto take = [&](uint8_t& value) {
        if (pos >= stored) {  // ran into the end of what was stored
            slot.Full = false;
            value = 0;
            return;
        }
        const uint8_t b = slot.RawFrame[size_t(pos++)];
        if (b < ESC) {
            value = b;
        } else if (b == ESC) {
            if (pos >= stored) {
                slot.Full = false;
                value = 0;
                return;
            }
            value = uint8_t(slot.RawFrame[size_t(pos++)] | 0xF0);
        } else {
            slot.Full = false;
            value = b;
        }
    };
    for (int i = 1; i <= length; ++i)
        take(slot.Message.Data[size_t(i)]);
    if (!slot.Full)
        return FrameLineResult::InvalidByte;
    uint8_t high = 0;
    uint8_t low = 0;
    take(high);
    take(low);
    if (!slot.Full)
        return FrameLineResult::InvalidByte;
    slot.Message.CRC = uint16_t(high << 8 | low);
    if (!CheckCRC(slot.Message)) {
        slot.Full = false;
        return FrameLineResult::BadCrc;
    }
    return FrameLineResult::Accepted;
}

} // namespace lmt::client
