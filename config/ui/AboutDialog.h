#pragma once

#include <ui/ToolWindow.h>

#include <Language.h>

class QGroupBox;
class QLabel;
class QPushButton;

namespace lmt::config {

// Name, version and date of the program.
class AboutDialog : public ToolWindow {
    Q_OBJECT
public:
    AboutDialog(const ProgramLanguage& language, QWidget* mainWindow);

    void Retranslate() override;

    static constexpr const char* WebAddress = "https://www.lmt-limiters.example";

private:
    const ProgramLanguage& language_;
    QGroupBox* group_;
    QLabel* program_;
    QLabel* version_;
    QLabel* date_;
    QLabel* web_;
    QPushButton* back_;
};

} // namespace lmt::config
