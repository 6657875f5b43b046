/*
 * Converts between the display dialog's settings and the 8 bytes at address 7. TakeDisplaySettings
 * reads each byte into a field through the byte helpers, and DisplaySettingsBytes writes the
 * fields back through their inverses. The hint functions turn slider positions into the text shown
 * beside the sliders.
 */
#include <core/DisplaySettings.h>

namespace lmt::client {

using S = DisplaySettings;

// Only 7, 4 and 0 give a lower intensity; every other byte, 10 included, reads as High.
S::Intensity IntensityFromByte(uint8_t b) {
    switch (b) {
    case 7:
        return S::Intensity::Medium;
    case 4:
        return S::Intensity::Low;
    case 0:
        return S::Intensity::Off;
    default:
        return S::Intensity::High;
    }
}

uint8_t IntensityByte(S::Intensity i) {
    switch (i) {
    case S::Intensity::Medium:
        return 7;
    case S::Intensity::Low:
        return 4;
    case S::Intensity::Off:
        return 0;
    case S::Intensity::High:
        break;
    }
    // High, and any value outside the enum, is written as 10, which IntensityFromByte reads back
    // as High.
    return 10;
}

int CorrectionPosition(uint8_t code) {
    // Example: code 192 gives position 148, the default in DisplaySettings; code 0 is outside the
    // range and also gives 148.
    const int c = code < CorrectionMin || code > CorrectionMax ? 192 : code;
    return 340 - c;
}

uint8_t ThresholdByte(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 0 && v <= 255 ? uint8_t(v) : 105;
}

void TakeDisplaySettings(S& s, const QByteArray& b) {
    if (b.size() < 8)
        return;
    const auto at = [&](int i) { return uint8_t(b[i]); };
    // Byte 0 equal to 254 is the reduction bar and anything else the VU meter; writing turns the
    // VU meter into 255.
    s.bar = at(0) == 254 ? S::Bar::Reduction : S::Bar::VuMeter;
    s.threshold = QString::number(at(1));
    s.weighting = at(2) == 254 ? S::Weighting::B : at(2) == 253 ? S::Weighting::C : S::Weighting::A;
    s.correctionPosition = CorrectionPosition(at(3));
    s.dimming = at(4) & 1;
    s.text = IntensityFromByte(at(5));
    s.digits = IntensityFromByte(at(6));
    s.barIntensity = IntensityFromByte(at(7));
}

QByteArray DisplaySettingsBytes(const S& s) {
    QByteArray b(8, '\0');
    b[0] = char(s.bar == S::Bar::Reduction ? 254 : 255);
    b[1] = char(ThresholdByte(s.threshold));
    b[2] = char(s.weighting == S::Weighting::B ? 254 : s.weighting == S::Weighting::C ? 253 : 255);
    b[3] = char(340 - s.correctionPosition);
    b[4] = char(s.dimming ? 1 : 0);
    b[5] = char(IntensityByte(s.text));
    b[6] = char(IntensityByte(s.digits));
    b[7] = char(IntensityByte(s.barIntensity));
    return b;
}

QString CorrectionHint(int position, const QLocale& locale) {
    const int c = 340 - position;
    // Example: position 160 gives c = 180, twelve codes below 192, shown as "+6 dB"; each code
    // step is half a decibel.
    if (c <= 192)
        return QLatin1Char('+') + locale.toString((192 - c) / 2.0, 'g') + QStringLiteral(" dB");
    return QLatin1Char('-') + locale.toString((c - 192) / 2.0, 'g') + QStringLiteral(" dB");
}

QString IntegrationHint(int position, const QLocale& locale) {
    return locale.toString(position / 5.0, 'g') + QStringLiteral(" sec");
}

} // namespace lmt::client
