#pragma once

#include <ui/ToolWindow.h>

#include <Language.h>
#include <core/ConfigImage.h>

#include <array>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace lmt::config {

class SlotChart;
class UpDownButtons;

// The time slot window: one day at a time, three boundaries in quarter hours
// and three attenuations, the day graph, and copying a day to another.
// Changes go straight into the image.
class TimeSlotsDialog : public ToolWindow {
    Q_OBJECT
public:
    TimeSlotsDialog(ConfigImage& image, const ProgramLanguage& language, QWidget* mainWindow);

    void Retranslate() override;
    int CurrentDay() const { return day_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DaySelectorClick(int day);
    void UpDownClick(int upDown, bool up);
    void CopyTargetChosen(int index);
    void UpdateSlotGraph();

    ConfigImage& image_;
    const ProgramLanguage& language_;
    int day_ = 0;

    QGroupBox* daySelector_;
    QButtonGroup* dayButtons_;
    std::array<QRadioButton*, 7> days_{};
    std::array<QLabel*, 5> labels_{}; // Label1..Label5
    std::array<QLineEdit*, 6> edits_{};
    std::array<UpDownButtons*, 6> upDowns_{};
    QComboBox* copyTo_;
    SlotChart* chart_;
};

} // namespace lmt::config
