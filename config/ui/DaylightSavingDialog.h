#pragma once

#include <ui/ToolWindow.h>

#include <Language.h>
#include <core/ConfigImage.h>
#include <core/DstEditing.h>

class QComboBox;
class QLabel;

namespace lmt::config {

// The daylight-saving window: for each of 35 years the month summer time
// starts and the month it ends, or no time correction.
class DaylightSavingDialog : public ToolWindow {
    Q_OBJECT
public:
    DaylightSavingDialog(ConfigImage& image, const ProgramLanguage& language, QWidget* mainWindow);

    void Retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowYear(int year);
    void MonthChange();
    void Show(const DstChoice& choice);
    void FillMonths();

    ConfigImage& image_;
    const ProgramLanguage& language_;
    QLabel* labels_[3];
    QComboBox* years_;  // ComboBox1
    QComboBox* starts_; // ComboBox2
    QComboBox* ends_;   // ComboBox3
};

} // namespace lmt::config
