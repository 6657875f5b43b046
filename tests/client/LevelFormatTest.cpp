// Levels and attenuations as the windows show them, in each program language.

#include <core/LevelFormat.h>

#include <Language.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

// The text with its leading "-" as the real minus sign.
QString Minus(const char* text) {
    return QChar(0x2212) + QString::fromLatin1(text);
}
QString L(const char* text) {
    return QString::fromLatin1(text);
}

TEST(LevelFormat, NotationOfTheProgramLanguageWithARealMinusAndTheUnit) {
    const struct {
        uint8_t code;
        int language;
        QString text;
    } rows[] = {
        {186, English, Minus("3.0 dB")}, {186, Dutch, Minus("3,0 dB")},
        {186, French, Minus("3,0 dB")},  {186, German, Minus("3,0 dB")},
        {193, Dutch, L("0,5 dB")},       {192, English, L("0.0 dB")},
        {0, English, Minus("96.0 dB")},  {255, German, L("31,5 dB")},
    };
    for (const auto& r : rows)
        EXPECT_EQ(LevelCodeText(r.code, r.language), r.text) << int(r.code) << " " << r.language;
}

TEST(LevelFormat, SoundLevelsAndReductions) {
    EXPECT_EQ(SoundLevelText(97, English), QStringLiteral("97 dBA"));
    EXPECT_EQ(SoundLevelText(97, French), QStringLiteral("97 dBA"));
    EXPECT_EQ(ReductionText(6, English), Minus("6 dB"));
    EXPECT_EQ(ReductionText(0, Dutch), QStringLiteral("0 dB")); // no sign on nothing
    EXPECT_EQ(LevelText(-0.04, 1, English, QStringLiteral("dB")), QStringLiteral("0.0 dB"));
    EXPECT_EQ(LevelText(1234.5, 1, German, QString()), QStringLiteral("1234,5")); // no grouping
}

} // namespace
