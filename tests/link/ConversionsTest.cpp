#include "Conversions.h"

#include <gtest/gtest.h>

using namespace lmt;

TEST(Conversions, LevelText) {
    const std::pair<int, const char*> cases[] = {
        {192, "0.0"}, {193, "0.5"}, {191, "-0.5"}, {228, "18.0"},
        {112, "-40.0"}, {92, "-50.0"}, {255, "31.5"}, {0, "-96.0"},
    };
    for (auto [code, text] : cases)
        EXPECT_EQ(ConvertLMTLevelToString(uint8_t(code)), QString::fromLatin1(text)) << code;
}

TEST(Conversions, TwoDigits) {
    const std::pair<int, const char*> cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {100, "100"}, {255, "255"}};
    for (auto [n, text] : cases)
        EXPECT_EQ(IntToStrWTrailZero(uint8_t(n)), QString::fromLatin1(text));
}

TEST(Conversions, DayNumberToTab) {
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {6, 5}, {7, 6}, {0, 6}, {8, 6}, {255, 6}};
    for (auto [day, tab] : cases)
        EXPECT_EQ(ConvertNumberToDay(uint8_t(day)), tab) << day;
}

TEST(Conversions, Bcd) {
    EXPECT_EQ(DallasFormatToByte(0x59), 59);
    EXPECT_EQ(DallasFormatToByte(0x23), 23);
    EXPECT_EQ(DallasFormatToByte(0x1F), 25);  // nibbles are not checked
    EXPECT_EQ(ByteToDallasFormat(59), 0x59);
    EXPECT_EQ(ByteToDallasFormat(7), 0x07);
    for (int v = 0; v < 100; ++v)
        EXPECT_EQ(DallasFormatToByte(ByteToDallasFormat(uint8_t(v))), v);
}

TEST(Conversions, HexTokens) {
    EXPECT_EQ(HexToString(0x8A), QStringLiteral("$8A "));
    EXPECT_EQ(HexToString(5), QStringLiteral("$05 "));
    EXPECT_EQ(HexToString2(0xFD), QStringLiteral("FD"));
    EXPECT_EQ(HexToString2(0x0a), QStringLiteral("0A"));
}

TEST(Conversions, TokenOfLine) {
    const QString alive = QStringLiteral("$FD $01 $8A $03 $F3 $FF ");
    const QString fds = QStringLiteral("FDS: $05 $32 ");
    const struct {
        QString line;
        int n;
        int value;
    } cases[] = {
        {alive, 1, 253}, {alive, 3, 138}, {alive, 6, 255}, {alive, 7, 0},
        {fds, 1, 5},     {fds, 2, 50},    {fds, 0, 0},
        {QStringLiteral("$fd "), 1, 253},
        {QStringLiteral("no tokens here"), 1, 0},
        {QStringLiteral("ab$"), 1, 0},     // "$" in the last two positions is not counted
        {QStringLiteral("a$1"), 1, 0},
        {QStringLiteral("$1"), 1, 0},      // shorter than 3 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataStringToHex(c.line, uint8_t(c.n)), c.value) << c.line.toStdString() << " #" << c.n;
}
