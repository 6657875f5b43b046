#pragma once

#include <features/FeatureWindow.h>

#include <core/ReadingData.h>
#include <core/SystemSettings.h>

#include <array>

class QLabel;
class QPushButton;

namespace lmt::client {

class FinishButtons;

class UpDownAdjuster;

// The limiter's system and audio settings (area 1, addresses 0 to 9): the
// threshold, output level, microphone correction, maximum attenuation,
// sanction duration, time before sanction, power-up mute and whether the
// stored configuration is marked valid. View mode only shows them; adjust
// mode has an up-down adjuster per value and writes the changed values when
// the dialog closes.
class SettingsDialog : public FeatureWindow {
    Q_OBJECT
public:
    enum class Mode { View, Adjust };

    explicit SettingsDialog(FeatureContext& context);

    void ReadSystemSettings();   // "Read settings" > "System settings"
    void AdjustSystemSettings(); // "Adjust settings" > "System settings"

    Mode CurrentMode() const { return mode_; }
    const SystemSettings& AsRead() const { return asRead_; }
    bool ValuesArrived() const { return firstIn_ && secondIn_; }
    ReadingData& Reading() { return reading_; }
    UpDownAdjuster* Adjuster(SettingField field) const { return adjusters_[size_t(field)]; }
    QLabel* ValueLabel(SettingField field) const { return values_[size_t(field)]; }

    // The owners dialog has closed: this dialog takes input again.
    void OwnerInfoClosed();

Q_SIGNALS:
    // "Owner info": show the owners dialog, editable in adjust mode only. This
    // dialog stays disabled until OwnerInfoClosed().
    void OwnerInfoRequested(bool editable);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Open(Mode mode);
    void OnFirstBlock(const MemoryAnswer& answer);
    void OnSecondBlock(const MemoryAnswer& answer);
    void Show(SettingField field, uint8_t value);
    void AdjusterMoved(SettingField field, int position);
    bool Changed() const;
    QString ValueText(SettingField field, uint8_t value) const;
    void Finish();

    Mode mode_ = Mode::View;
    SystemSettings asRead_;
    // Each block counts once: the main window's live view reads the first
    // block too, and its answer reaches every consumer of that block.
    bool firstIn_ = false;
    bool secondIn_ = false;
    bool uploading_ = false;
    std::array<QLabel*, SettingFieldCount> values_{};
    std::array<UpDownAdjuster*, SettingFieldCount> adjusters_{};
    QLabel* confValid_;
    QPushButton* ownerInfo_;
    FinishButtons* finish_;
    QLabel* readingLabel_;
    ReadingData reading_;
};

} // namespace lmt::client
