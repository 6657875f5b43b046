#pragma once

#include <ConfigImage.h>
#include <Language.h>
#include <Settings.h>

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
}

namespace lmt::config {

class CommandLink;
class ConfigTransfer;
class PortTest;
class TAboutInfo;
class TBypass;
class TComForm;
class TDSTForm;
class TProg;
class TSystemInfo;
class TTimeSlots;
class ToolWindow;

// What the main window needs from outside; tests give fakes.
struct MainFormDeps {
    QString SettingsPath;                     // LMT67.ini
    SerialLine* Line = nullptr;               // the serial port
    Prompts* Messages = nullptr;              // every message box
    const Clock* Time = nullptr;              // today and now
    std::function<QStringList()> Ports;       // the port window's list
    QLocale Locale;                           // the first-start language
    // File dialogs; empty means the standard ones. An empty answer is Cancel.
    std::function<QString()> ChooseLoadFile;
    std::function<QString()> ChooseSaveFile;
};

// The main window of lmtconfig: the menu, the TX/RX indicators, the operator
// name, and the owner of the configuration image and all tool windows.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(MainFormDeps deps);
    ~TMainForm() override;

    ConfigImage& Image() { return image_; }
    const ProgramLanguage& Language() const { return language_; }
    const QString& PortName() const { return portName_; }
    ConfigTransfer& Transfer() { return *transfer_; }
    CommandLink& Link() { return *link_; }
    PortTest& PortTester() { return *portTest_; }

    // Applies the current language to every window.
    void AdjustFormLanguage();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut = {});
    void BuildMenu();
    void OpenTool(ToolWindow* tool);
    void FileLoadClick();
    void FileSaveClick();
    void SetLanguage(int index);
    void Timer1Timer();
    void Blink(int& counter, int ticks);

    MainFormDeps deps_;
    Settings settings_;
    ProgramLanguage language_;
    ConfigImage image_;
    QString portName_;

    std::unique_ptr<CommandLink> link_;
    std::unique_ptr<ConfigTransfer> transfer_;
    std::unique_ptr<PortTest> portTest_;

    // Menu items by name: MenuFile, FileLoad, ..., LangEN, LangNL, About.
    QMap<QString, QAction*> actions_;
    QMap<QString, QMenu*> menus_;
    QLabel* operatorLabel_;
    QLineEdit* operatorEdit_;
    QLabel* panels_[3];

    // TX/RX indicators: a counter each, counted down while the timer runs.
    int txBlink_ = 0;
    int rxBlink_ = 0;
    QTimer timer1_;

    TTimeSlots* timeSlots_;
    TBypass* bypass_;
    TDSTForm* dst_;
    TComForm* com_;
    TProg* prog_;
    TSystemInfo* systemInfo_;
    TAboutInfo* about_;
};

} // namespace lmt::config
