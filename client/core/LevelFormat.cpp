/*
 * Formats levels for display: LevelText rounds the magnitude and writes it in the language's
 * locale without group separators, then adds a U+2212 sign and the unit. The other three only
 * convert their input and fix the decimals and the unit.
 */
#include <core/LevelFormat.h>

#include <Language.h>

#include <QLocale>

#include <cmath>

namespace lmt::client {

QString LevelText(double value, int decimals, int language, const QString& unit) {
    QLocale locale = LocaleForLanguage(language, QLocale::c());
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded first, so a value that rounds to zero carries no sign.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::abs(value) * scale) / scale;
    QString number = locale.toString(rounded, 'f', decimals);
    // For −0.04 at one decimal, rounded is 0.0, so the text is '0.0' with no sign.
    if (value < 0 && rounded != 0)
        number.prepend(QChar(0x2212));
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QString LevelCodeText(uint8_t code, int language) {
    // Code 185 gives (185 − 192) / 2 = −3.5.
    return LevelText((int(code) - 192) / 2.0, 1, language, QStringLiteral("dB"));
}

QString SoundLevelText(int dbA, int language) {
    return LevelText(dbA, 0, language, QStringLiteral("dBA"));
}

QString ReductionText(int decibels, int language) {
    return LevelText(-double(decibels), 0, language, QStringLiteral("dB"));
}

} // namespace lmt::client
