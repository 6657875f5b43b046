/*
 * Frame arithmetic of the command set: the checksum, hexadecimal and decimal digit pairs.
 */
#include <core/Protocol.h>

namespace lmt::config {

std::uint8_t Checksum(const QByteArray& frame) {
    unsigned sum = 0;
    for (char c : frame)
        sum += std::uint8_t(c);
    // For ":RD": 0x3A + 0x52 + 0x44 = 0xD0 = 208, and 256 - 208 = 48 = 0x30, hence ":RD30". The
    // outer % 256 turns a sum already at 0 into 0 rather than 256.
    return std::uint8_t((256 - sum % 256) % 256);
}

QByteArray WithChecksum(const QByteArray& frame) {
    return frame + DigToHEX(Checksum(frame));
}

std::uint8_t DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return std::uint8_t(c - '0');
    if (c >= 'A' && c <= 'F')
        return std::uint8_t(c - 'A' + 10);
    return 0;
}

std::uint8_t DecodeDecimalPair(char first, char second) {
    return std::uint8_t(10 * DigitValue(first) + DigitValue(second));
}

std::uint8_t DecodeHexPair(char first, char second) {
    return std::uint8_t(16 * DigitValue(first) + DigitValue(second));
}

QByteArray DigToBCD(int value, int digits) {
    if (digits == 1)
        return QByteArray::number(value % 10);
    // 5 gives "05", 123 gives "123".
    return QByteArray::number(value / 10) + QByteArray::number(value % 10);
}

QByteArray DigToHEX(std::uint8_t value) {
    static const char hex[] = "0123456789ABCDEF";
    const char pair[2] = {hex[value >> 4], hex[value & 0x0F]};
    return QByteArray(pair, 2);
}

} // namespace lmt::config
