/*
 * Declares the about window, which keeps a reference to the program's language for Retranslate and
 * fills its icon label when shown.
 */
#pragma once

#include <ui/ToolWindow.h>

#include <Language.h>

class QGroupBox;
class QLabel;
class QPushButton;

namespace lmt::config {

// The program's icon, name, version and date, and Close.
class AboutDialog : public ToolWindow {
    Q_OBJECT
public:
    AboutDialog(const ProgramLanguage& language, QWidget* mainWindow);

    void Retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const ProgramLanguage& language_;
    QGroupBox* group_;
    QLabel* program_;
    QLabel* version_;
    QLabel* date_;
    QLabel* icon_;
    QPushButton* back_;
};

} // namespace lmt::config
