#pragma once

#include <ui/ToolWindow.h>

#include <Language.h>
#include <core/ConfigImage.h>

class QGroupBox;
class QLabel;

namespace lmt::config {

// Who last changed the limiter's settings, when, and its status.
class SystemInfoDialog : public ToolWindow {
    Q_OBJECT
public:
    SystemInfoDialog(const ConfigImage& image, const ProgramLanguage& language,
                     QWidget* mainWindow);

    void Retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const ConfigImage& image_;
    const ProgramLanguage& language_;
    QGroupBox* group_;
    QLabel* text_;   // Label1
    QLabel* date_;   // Label2
    QLabel* status_; // Label3
    QWidget* buttons_;
};

} // namespace lmt::config
