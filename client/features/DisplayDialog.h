#pragma once

#include <features/FeatureWindow.h>

#include <core/DisplaySettings.h>
#include <core/ReadingData.h>

#include <array>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace lmt::client {

// The display unit's settings: read on opening, written back on closing when
// the user changed them and agrees. With the service code typed while
// connected to the display, its LED test buttons show.
class DisplayDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit DisplayDialog(FeatureContext& context);

    void OpenDisplaySettings();

    // What the controls show now, and what the display reported.
    DisplaySettings Shown() const;
    std::optional<DisplaySettings> AsRead() const { return asRead_; }
    ReadingData& Reading() { return reading_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnSettings(const MemoryAnswer& answer);
    void OnIntegration(const MemoryAnswer& answer);
    void Present(const DisplaySettings& s);
    void UpdateHints();
    void LedTest(bool on);
    static bool IntegrationSupported(const FirmwareVersion& version);

    ReadingData reading_;
    std::optional<DisplaySettings> asRead_;
    bool integrationRead_ = false;

    QRadioButton* funcVu_;
    QRadioButton* funcReduct_;
    QLineEdit* threshold_;
    std::array<QRadioButton*, 3> ansi_{};
    QSlider* offset_;
    QRadioButton* dimOn_;
    QRadioButton* dimOff_;
    // Digits, text, bar: Hi, Med., Low, Off each.
    std::array<std::array<QRadioButton*, 4>, 3> intensity_{};
    QGroupBox* integrationBox_;
    QSlider* intTime_;
    QLabel* intHint_;
    QLabel* offsetHint_;
    QPushButton* ledTest_;
    QPushButton* stopLedTest_;
    QLabel* readingLabel_;
};

} // namespace lmt::client
