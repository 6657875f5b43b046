/*
 * Converts text to and from fixed-width limiter fields, reading bytes back as Latin-1.
 */
#include <core/LimiterText.h>

namespace lmt::client {

QByteArray LimiterFieldBytes(const QString& text, int width, char pad) {
    QByteArray bytes;
    bytes.reserve(width);
    for (QChar c : text) {
        if (bytes.size() >= width)
            break;
        const char16_t u = c.unicode();
        // 'é' (U+00E9) becomes the byte 0xE9; '€' (U+20AC) becomes '?'.
        bytes.append(u == 0 ? pad : u < 256 ? char(u) : '?');
    }
    while (bytes.size() < width)
        bytes.append(pad);
    return bytes;
}

QString LimiterFieldText(QByteArrayView bytes) {
    qsizetype n = 0;
    // A field of only 0xFF bytes reads as empty.
    while (n < bytes.size() && uint8_t(bytes[n]) != 0 && uint8_t(bytes[n]) != 255)
        ++n;
    return QString::fromLatin1(bytes.first(n));
}

} // namespace lmt::client
