/*
 * Computes the link's bitwise CRC-16 and applies it to messages. A message's CRC covers the length
 * byte first, then continues over Data[1..Length]. Make fills a message and sets its CRC in one
 * step. Equality compares only length, CRC and payload.
 */
#include "LimiterMessage.h"

#include <algorithm>

namespace lmt {

uint16_t Crc16(const uint8_t* bytes, int count, uint16_t crc) {
    for (int i = 0; i < count; ++i) {
        crc ^= uint16_t(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

namespace {
uint16_t MessageCrc(const LimiterMessage& m) {
    // The record holds at most 17 payload bytes; a larger Length never reaches
    // past it.
    const int n = std::min<int>(m.Length, 17);
    const uint8_t length = m.Length;
    return Crc16(m.Data.data() + 1, n, Crc16(&length, 1));
}
} // namespace

void CalculateCRC(LimiterMessage& message) {
    message.CRC = MessageCrc(message);
}

bool CheckCRC(const LimiterMessage& message) {
    return MessageCrc(message) == message.CRC;
}

LimiterMessage LimiterMessage::Make(std::initializer_list<uint8_t> payload) {
    LimiterMessage m;
    int i = 1;
    for (uint8_t b : payload) {
        // Payload bytes beyond the seventeenth are dropped, so Length never exceeds 17.
        if (i > 17)
            break;
        m.Data[size_t(i++)] = b;
    }
    m.Length = uint8_t(i - 1);
    CalculateCRC(m);
    return m;
}

bool LimiterMessage::operator==(const LimiterMessage& other) const {
    if (Length != other.Length || CRC != other.CRC)
        return false;
    const int n = std::min<int>(Length, 17);
    // Data[0] and bytes past Length are left out of the comparison.
    return std::equal(Data.begin() + 1, Data.begin() + 1 + n, other.Data.begin() + 1);
}

} // namespace lmt
