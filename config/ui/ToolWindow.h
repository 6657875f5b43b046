#pragma once

#include <Language.h>

#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace lmt::config {

// A tool window of lmtconfig: modeless, a tool-window border, created once
// and then only shown and hidden. Closing it tells the main window, which
// enables itself again.
//
// Every tool window ends with a visible row of buttons: "Close" runs the
// same closing steps as the title bar's close box; an editor of the
// configuration also has "Write to LMT", which closes the window the same way
// and then asks the main window to upload the configuration.
class ToolWindow : public QWidget {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget* mainWindow, Qt::WindowFlags extra = {});

    // Re-labels the window in the current language.
    virtual void Retranslate() {}

Q_SIGNALS:
    void Closed();
    // "Write to LMT": the window has closed, the configuration is to go to
    // the limiter.
    void WriteRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The window's own closing steps, before the main window is enabled.
    virtual void FormClose() {}

    // The row of finishing buttons (WriteButton with `write`, CloseButton),
    // right-aligned, for the window's layout.
    QHBoxLayout* FinishButtons(bool write);
    // Their captions in the current language.
    void RetranslateFinishButtons(const ProgramLanguage& language);

private:
    QPushButton* write_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace lmt::config
