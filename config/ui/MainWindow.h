#pragma once

#include <Language.h>
#include <core/ConfigImage.h>
#include <core/ConfigTransfer.h>
#include <core/LimiterStatus.h>
#include <core/Settings.h>

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace lmt {
class Clock;
class Prompts;
class SerialLine;
} // namespace lmt

namespace lmt::config {

class CommandLink;
class ConfigTransfer;
class PortTest;
class AboutDialog;
class BypassDialog;
class PortDialog;
class DaylightSavingDialog;
class ProgressWindow;
class StatusPanel;
class SystemInfoDialog;
class TimeSlotsDialog;
class ToolWindow;
class UpdateCheck;

// What the main window needs from outside; tests give fakes.
struct MainWindowDeps {
    QString SettingsPath;               // LMT67.ini
    SerialLine* Line = nullptr;         // the serial port
    Prompts* Messages = nullptr;        // every message box
    const Clock* Time = nullptr;        // today and now
    std::function<QStringList()> Ports; // the port window's list
    QLocale Locale;                     // the first-start language
    // File dialogs; empty means the standard ones. An empty answer is Cancel.
    std::function<QString()> ChooseLoadFile;
    std::function<QString()> ChooseSaveFile;
};

// The main window of lmtconfig: the menu with buttons for its main tasks, what
// is known of the limiter on the chosen port, the operator name, the TX/RX
// indicators, and the owner of the configuration image and all tool windows.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowDeps deps);
    ~MainWindow() override;

    ConfigImage& Image() { return image_; }
    const ProgramLanguage& Language() const { return language_; }
    const QString& PortName() const { return portName_; }
    ConfigTransfer& Transfer() { return *transfer_; }
    CommandLink& Link() { return *link_; }
    PortTest& PortTester() { return *portTest_; }
    UpdateCheck& Updates() { return *updateCheck_; }
    const LimiterStatus& Status() const { return status_; }

    // Applies the current language to every window.
    void AdjustFormLanguage();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut = {});
    void BuildMenu();
    void BuildTaskBar();
    void OpenTool(ToolWindow* tool);
    void OnTransferStep(ConfigTransfer::Step step);
    void OnTransferFinished(bool ok);
    void OnPortTested(bool found);
    void ShowStatus();
    QString StepText(ConfigTransfer::Step step) const;
    void FileLoadClick();
    void FileSaveClick();
    void SetLanguage(int index);
    void BlinkLineLamps();
    void Blink(int& counter, int ticks);

    MainWindowDeps deps_;
    Settings settings_;
    ProgramLanguage language_;
    ConfigImage image_;
    QString portName_;

    std::unique_ptr<CommandLink> link_;
    std::unique_ptr<ConfigTransfer> transfer_;
    std::unique_ptr<PortTest> portTest_;
    std::unique_ptr<UpdateCheck> updateCheck_;

    // Menu items by name: MenuFile, FileLoad, ..., LangEN, LangNL, About.
    QMap<QString, QAction*> actions_;
    QMap<QString, QMenu*> menus_;
    StatusPanel* statusPanel_;
    LimiterStatus status_;
    QString statusPort_;          // the port status_ tells about
    bool transferOpened_ = false; // the running transfer has its port open
    bool transferIdentified_ = false;
    QLabel* operatorLabel_;
    QLineEdit* operatorEdit_;
    QLabel* panels_[3];

    // TX/RX indicators: a counter each, counted down while the timer runs.
    int txBlink_ = 0;
    int rxBlink_ = 0;
    QTimer timer1_;

    TimeSlotsDialog* timeSlots_;
    BypassDialog* bypass_;
    DaylightSavingDialog* dst_;
    PortDialog* com_;
    ProgressWindow* prog_;
    SystemInfoDialog* systemInfo_;
    AboutDialog* about_;
};

} // namespace lmt::config
