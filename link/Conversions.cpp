#include "Conversions.h"

namespace lmt {

QString ConvertLMTLevelToString(uint8_t code) {
    QString text;
    int m = 0;
    if (code < 192) {
        text = QStringLiteral("-");
        m = 192 - code;
    } else {
        m = code - 192;
    }
    text += QString::number(m / 2);
    text += (m % 2) ? QStringLiteral(".5") : QStringLiteral(".0");
    return text;
}

QString IntToStrWTrailZero(uint8_t n) {
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

int ConvertNumberToDay(uint8_t day) { return (day >= 1 && day <= 6) ? day - 1 : 6; }

uint8_t DallasFormatToByte(uint8_t bcd) { return uint8_t((bcd / 16) * 10 + (bcd % 16)); }

uint8_t ByteToDallasFormat(uint8_t value) { return uint8_t((value / 10) * 16 + value % 10); }

namespace {
const char kHexDigits[] = "0123456789ABCDEF";

int CharValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return int(u) - 48;
}
} // namespace

QString HexToString(uint8_t b) {
    const char token[5] = {'$', kHexDigits[b >> 4], kHexDigits[b & 0x0F], ' ', '\0'};
    return QString::fromLatin1(token, 4);
}

QString HexToString2(uint8_t b) {
    const char token[3] = {kHexDigits[b >> 4], kHexDigits[b & 0x0F], '\0'};
    return QString::fromLatin1(token, 2);
}

uint8_t DataStringToHex(const QString& line, uint8_t n) {
    const int length = int(line.size());
    if (length < 3 || n == 0)
        return 0;
    // The walk counts its positions in one byte, so only (length - 2) mod 256
    // positions are looked at. A "$" in the last two positions has no digits
    // after it and is never counted.
    const int positions = (length - 2) % 256;
    int seen = 0;
    for (int i = 0; i < positions; ++i) {
        if (line[i] != QLatin1Char('$'))
            continue;
        if (++seen == n)
            return uint8_t(CharValue(line[i + 1]) * 16 + CharValue(line[i + 2]));
    }
    return 0;
}

} // namespace lmt
