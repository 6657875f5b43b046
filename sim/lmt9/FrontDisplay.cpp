/*
 * Renders the limiter's front display as one line of text, read from the external memory image:
 * the language code, the clock's weekday text, the level label with the level, and the day and
 * word texts. Each stored byte becomes one character through FromWindows1252, with blanks and
 * padding kept.
 */
#include "FrontDisplay.h"

#include <lmt9/MemoryImage.h>
#include <lmt9/MemoryLayout.h>

#include <QStringList>

namespace lmt::sim {

namespace L = layout;

QChar FromWindows1252(uint8_t byte) {
    // 0x80..0x9F are where Windows-1252 differs from Latin-1.
    static const char16_t high[32] = {
        0x20AC, u'?',   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, u'?',   0x017D, u'?',   u'?',   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, u'?',   0x017E, 0x0178};
    // Control bytes and DEL show as '?'. From 0xA0 upward, Windows-1252 equals Latin-1, where the
    // byte value is the Unicode code point.
    if (byte < 0x20 || byte == 0x7F)
        return QLatin1Char('?');
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(high[byte - 0x80]);
    return QChar(char16_t(byte));
}

namespace {

// Reads exactly count bytes and does not stop at 0 or FF, so erased bytes appear as U+00FF.
QString Text(const MemoryImage& memory, int address, int count) {
    QString s;
    for (int i = 0; i < count; ++i)
        s += FromWindows1252(memory.External(address + i));
    return s;
}

QString LanguageName(uint8_t code) {
    switch (code) {
    case 1:
        return QStringLiteral("English");
    case 2:
        return QStringLiteral("Dutch");
    case 3:
        return QStringLiteral("German");
    case 4:
        return QStringLiteral("French");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace

QString FrontDisplayText(const MemoryImage& memory, int levelDbA) {
    const uint8_t code = memory.External(L::LanguageCode);
    QStringList days;
    for (int d = 1; d <= 7; ++d)
        days << Text(memory, L::DayTexts + 2 * (d - 1), 2);
    // The clock's weekday: Qt counts Monday 1 .. Sunday 7, the limiter Sunday 1 .. Saturday 7.
    const int today = memory.Rtc().Now().date().dayOfWeek() % 7 + 1;
    QStringList words;
    for (int k = 1; k <= 7; ++k)
        words << QLatin1Char('[') + Text(memory, L::DisplayWords + 8 * k, L::DisplayWordLength) +
                     QLatin1Char(']');
    // Joined, not formatted: the texts come from memory and may hold '%'.
    return QStringLiteral("display language ") + QString::number(code) + QStringLiteral(" (") +
           LanguageName(code) + QStringLiteral(") | today ") + days[today - 1] +
           QStringLiteral(" | ") + Text(memory, L::LevelLabel, 4) + QLatin1Char(' ') +
           QString::number(levelDbA) + QStringLiteral(" | days ") + days.join(QLatin1Char(' ')) +
           QStringLiteral(" | words ") + words.join(QLatin1Char(' '));
}

} // namespace lmt::sim
