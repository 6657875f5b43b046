/*
 * Builds the 12-byte block messages of the bootloader dialogue and their checksum.
 */
#include "Bootloader.h"

namespace lmt::boot {

uint8_t BlockChecksum(const uint8_t* bytes, int count) {
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    // Bytes summing to 0x1234 keep 0x34, giving 0xCB.
    return uint8_t(0xFF - (sum & 0xFF));
}

QByteArray BlockMessage(const FirmwareImage& image, int block) {
    // A block outside 0..ImageBlocks-1 gives an empty array.
    if (block < 0 || block >= ImageBlocks)
        return {};
    uint8_t bytes[BlockMessageSize];
    const int address = block * BlockWords;
    bytes[0] = Block;
    bytes[1] = uint8_t(address >> 8);
    bytes[2] = uint8_t(address & 0xFF);
    for (int k = 0; k < BlockWords; ++k) {
        const uint16_t word = image.Words[size_t(address + k)];
        bytes[3 + 2 * k] = uint8_t(word >> 8);
        bytes[4 + 2 * k] = uint8_t(word & 0xFF);
    }
    bytes[11] = BlockChecksum(bytes + 1, 10);
    return QByteArray(reinterpret_cast<const char*>(bytes), BlockMessageSize);
}

} // namespace lmt::boot
