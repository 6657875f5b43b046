#pragma once

#include <features/FeatureWindow.h>

#include <core/ReadingData.h>

#include <QDate>

#include <optional>

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QPushButton;

namespace lmt::client {

class FinishButtons;

// The graduation date: the date until which the limiter's calibration is
// valid, 3 bytes at area 0 address 32 (year - 2000, month, day; 255 = disabled).
// View mode only shows it; adjust mode writes a changed date, or 255 255 255,
// when the dialog closes.
class GraduationDialog : public FeatureWindow {
    Q_OBJECT
public:
    enum class Mode { View, Adjust };

    explicit GraduationDialog(FeatureContext& context);

    void ReadGraduationDate();   // "Read settings" > "Read graduation date"
    void AdjustGraduationDate(); // "Adjust settings" > "Set graduation date"

    Mode CurrentMode() const { return mode_; }
    std::optional<QDate> AsRead() const { return asRead_; }
    bool DateArrived() const { return arrived_; }
    ReadingData& Reading() { return reading_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Open(Mode mode);
    void OnDate(const MemoryAnswer& answer);
    void OnDisableToggled(bool checked);
    void ProposeNextYear();
    QDate TodayUtc() const;

    Mode mode_ = Mode::View;
    std::optional<QDate> asRead_;
    bool arrived_ = false;
    QCalendarWidget* validUntilDate_;
    FinishButtons* finish_;
    QCalendarWidget* newGradDate_;
    QPushButton* nextYear_;
    QCheckBox* disable_;
    QLabel* readingLabel_;
    ReadingData reading_;
};

} // namespace lmt::client
