#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace lmt::client {

// The display unit's settings (its memory at 7, 8 bytes, and 15) as the
// display dialog shows them, and the bytes written back.
struct DisplaySettings {
    enum class Bar { VuMeter, Reduction };
    enum class Weighting { A, B, C };
    enum class Intensity { High, Medium, Low, Off };

    Bar bar = Bar::VuMeter;
    QString threshold = QStringLiteral("105"); // the microphone threshold as typed
    Weighting weighting = Weighting::A;
    int correctionPosition = 148; // slider position, 340 - correction code
    bool dimming = false;
    Intensity text = Intensity::High;
    Intensity digits = Intensity::High;
    Intensity barIntensity = Intensity::High;
    int integration = 10; // slider position, steps of 0.2 s

    bool operator==(const DisplaySettings&) const = default;
};

inline constexpr int CorrectionMin = 112;
inline constexpr int CorrectionMax = 228;

// The settings from the 8 bytes at address 7; the integration time stays.
void TakeDisplaySettings(DisplaySettings& s, const QByteArray& eight);
// The 8 bytes written to address 7.
QByteArray DisplaySettingsBytes(const DisplaySettings& s);

DisplaySettings::Intensity IntensityFromByte(uint8_t b);
uint8_t IntensityByte(DisplaySettings::Intensity i);
// The slider position of a correction code; a code outside 112..228 counts as 192.
int CorrectionPosition(uint8_t code);
// The threshold byte of a typed text: a whole number 0..255, otherwise 105.
uint8_t ThresholdByte(const QString& text);

// "+6 dB" / "-3.5 dB" for a slider position; "2 sec" for an integration position.
QString CorrectionHint(int position, const QLocale& locale = QLocale());
QString IntegrationHint(int position, const QLocale& locale = QLocale());

} // namespace lmt::client
