#pragma once

#include <ui/ToolWindow.h>

#include <Language.h>
#include <core/ConfigImage.h>

#include <array>

class QLabel;

namespace lmt::config {

class CheckedDatePicker;

// The bypass window: twenty periods, each an enable box with a start date and
// an end date. It copies the table in when shown and back when closed.
class BypassDialog : public ToolWindow {
    Q_OBJECT
public:
    BypassDialog(ConfigImage& image, const ProgramLanguage& language, QWidget* mainWindow);

    void Retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    void StartChange(int period);
    void StartCloseUp(int period);

    ConfigImage& image_;
    const ProgramLanguage& language_;
    std::array<QLabel*, BypassCount> labels_{};
    std::array<QLabel*, 4> headings_{};                    // From, To over each column of periods
    std::array<CheckedDatePicker*, BypassCount> starts_{}; // DateTimePicker1..20
    std::array<CheckedDatePicker*, BypassCount> ends_{};   // DateTimePicker21..40
};

} // namespace lmt::config
