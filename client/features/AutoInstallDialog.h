#pragma once

#include <features/FeatureWindow.h>
#include <features/LevelEntryDialog.h>

#include <core/AutoInstallation.h>

#include <array>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lmt::client {

// The automatic installation's window: the five steps, the information memo,
// "Start"/"Next" and "Cancel"/"Done". The procedure itself runs in
// AutoInstallation; this window shows it and asks for the levels.
class AutoInstallDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit AutoInstallDialog(FeatureContext& context, InstallTimes times = {});

    // Main menu "Adjust settings" > "Automatic install".
    void AutoInstallClick();
    // How the system status window is shown and hidden (the main window's).
    void SetStatusWindow(std::function<void(bool)> show) { showStatus_ = std::move(show); }

    AutoInstallation& Procedure() { return install_; }
    LevelEntryDialog& LevelEntry() { return levelEntry_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();
    void AskLevel(int mode);
    void RecordHistory();

    AutoInstallation install_;
    LevelEntryDialog levelEntry_;
    std::function<void(bool)> showStatus_;
    std::array<QLabel*, 5> labels_{};
    QPlainTextEdit* memo_;
    QPushButton* start_;
    QPushButton* cancel_;
};

} // namespace lmt::client
