/*
 * Pins the byte-to-text and byte-to-byte conversions used for levels, two-digit fields, day tabs,
 * the clock's BCD bytes and the cipher's hex digits.
 */
#include "Conversions.h"

#include <gtest/gtest.h>

using namespace lmt;

TEST(Conversions, LevelText) {
    // Level codes step by 0.5 dB, with 192 as 0 dB: 193 gives +0.5, and 112 gives (112 - 192) / 2
    // = -40.0. The ends, 0 and 255, give -96.0 and 31.5.
    const std::pair<int, const char*> cases[] = {
        {192, "0.0"},   {193, "0.5"},  {191, "-0.5"}, {228, "18.0"},
        {112, "-40.0"}, {92, "-50.0"}, {255, "31.5"}, {0, "-96.0"},
    };
    for (auto [code, text] : cases)
        EXPECT_EQ(ConvertLMTLevelToString(uint8_t(code)), QString::fromLatin1(text)) << code;
}

TEST(Conversions, TwoDigits) {
    const std::pair<int, const char*> cases[] = {{0, "00"},  {7, "07"},    {9, "09"},
                                                 {10, "10"}, {100, "100"}, {255, "255"}};
    for (auto [n, text] : cases)
        EXPECT_EQ(IntToStrWTrailZero(uint8_t(n)), QString::fromLatin1(text));
}

TEST(Conversions, DayNumberToTab) {
    // Day numbers 1 to 7 map to tabs 0 to 6; any other value, 0 included, lands on the last tab.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {6, 5}, {7, 6}, {0, 6}, {8, 6}, {255, 6}};
    for (auto [day, tab] : cases)
        EXPECT_EQ(ConvertNumberToDay(uint8_t(day)), tab) << day;
}

TEST(Conversions, Bcd) {
    EXPECT_EQ(DallasFormatToByte(0x59), 59);
    EXPECT_EQ(DallasFormatToByte(0x23), 23);
    // 0x1F reads as 1 * 10 + 15.
    EXPECT_EQ(DallasFormatToByte(0x1F), 25); // nibbles are not checked
    EXPECT_EQ(ByteToDallasFormat(59), 0x59);
    EXPECT_EQ(ByteToDallasFormat(7), 0x07);
    for (int v = 0; v < 100; ++v)
        EXPECT_EQ(DallasFormatToByte(ByteToDallasFormat(uint8_t(v))), v);
}

TEST(Conversions, HexDigitsOfTheCipher) {
    EXPECT_EQ(HexToString2(0xFD), QStringLiteral("FD"));
    EXPECT_EQ(HexToString2(0x0a), QStringLiteral("0A"));
}
