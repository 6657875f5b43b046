#pragma once

#include <QWidget>

namespace lmt::config {

// A tool window of lmtconfig: modeless, a tool-window border, created once
// and then only shown and hidden. Closing it tells the main window, which
// enables itself again.
class ToolWindow : public QWidget {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget* mainWindow, Qt::WindowFlags extra = {});

    // Re-labels the window in the current language.
    virtual void Retranslate() {}

Q_SIGNALS:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The window's own closing steps, before the main window is enabled.
    virtual void FormClose() {}
};

} // namespace lmt::config
