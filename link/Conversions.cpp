/*
 * Small conversions between limiter byte codes and display text or binary numbers.
 */
#include "Conversions.h"

namespace lmt {

QString ConvertLMTLevelToString(uint8_t code) {
    QString text;
    int m = 0;
    // Below 192 the level is negative: 112 gives m = 80 and "-40.0", while 193 gives m = 1 and
    // "0.5".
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

// Day 7 and any out-of-range byte, such as 0, both map to 6.
int ConvertNumberToDay(uint8_t day) {
    return (day >= 1 && day <= 6) ? day - 1 : 6;
}

// The high nibble is the tens digit: 0x59 gives 5 * 10 + 9 = 59.
uint8_t DallasFormatToByte(uint8_t bcd) {
    return uint8_t((bcd / 16) * 10 + (bcd % 16));
}

uint8_t ByteToDallasFormat(uint8_t value) {
    return uint8_t((value / 10) * 16 + value % 10);
}

QString HexToString2(uint8_t b) {
    return HexToString(b).mid(1, 2);
}

} // namespace lmt
