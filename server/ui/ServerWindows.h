#pragma once

#include <ui/UploadController.h>

#include <QObject>

#include <memory>

class QAction;

namespace lmt {
class Prompts;
class SerialLine;
} // namespace lmt

namespace lmt::server {

class AboutDialog;
class AuditWindow;
class BindingsDialog;
class FirmwareUploadWindow;
class MainWindow;
class MonitorWindow;
class PasswordDialog;
class Server;
class ServiceMode;
class ServerUpdateMenus;
class SyslogSettingsWindow;
class TrayController;

struct DesktopOptions {
    // Without a notification area "Send to tray" would leave no way back to
    // the window: the entry is then disabled.
    bool trayAvailable = true;
    int monitorLevel = 1; // starting position of both level sliders
    int monitorMaxLines = 2000;
    // The firmware file for an upload; empty: an open-file dialog.
    UploadController::FileChooser chooseFirmwareFile;
    // Where a download goes (proposed name, filter); empty: a save dialog.
    std::function<QString(const QString&, const QString&)> chooseSaveFile;
};

// All windows of the desktop server, created once, wired to the engine's
// signals and to each other through the main window's menu.
class ServerWindows : public QObject {
    Q_OBJECT
public:
    ServerWindows(Server& server, Prompts& prompts, DesktopOptions options = {},
                  QObject* parent = nullptr);
    ~ServerWindows() override;

    // Once the server has started: the check marks from LMT9Server.ini, the
    // main window, and the monitors the ini asks for.
    void ShowAtStart();
    // The orderly end without asking (SIGTERM): Quit follows.
    void Shutdown();

    MainWindow& Main() { return *main_; }
    MonitorWindow& DataMonitor() { return *dataMonitor_; }
    MonitorWindow& NetworkMonitor() { return *networkMonitor_; }
    SyslogSettingsWindow& SyslogSettings() { return *syslog_; }
    PasswordDialog& Passwords() { return *passwords_; }
    BindingsDialog& Bindings() { return *bindings_; }
    AboutDialog& About() { return *about_; }
    AuditWindow& Audit() { return *audit_; }
    FirmwareUploadWindow& UploadWindow() { return *uploadWindow_; }
    TrayController& Tray() { return *tray_; }
    ServiceMode& Service() { return *service_; }
    UploadController& Uploads() { return *uploads_; }
    ServerUpdateMenus& Updates() { return *updates_; }

Q_SIGNALS:
    // The server has shut down: the program may end.
    void Quit();

private:
    bool CanClose();
    void ToggleMonitor(MonitorWindow& window, QAction* entry);
    void MonitorClosed(MonitorWindow& window, QAction* entry);
    bool WriteMonitorSetting(const MonitorWindow& window, bool on);
    void HideWindows();
    void ShowWindows();
    void RefreshLamps();
    static void Present(QWidget& window);

    Server& server_;
    Prompts& prompts_;
    DesktopOptions options_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<MonitorWindow> dataMonitor_;
    std::unique_ptr<MonitorWindow> networkMonitor_;
    std::unique_ptr<SyslogSettingsWindow> syslog_;
    std::unique_ptr<PasswordDialog> passwords_;
    std::unique_ptr<BindingsDialog> bindings_;
    std::unique_ptr<AboutDialog> about_;
    std::unique_ptr<AuditWindow> audit_;
    std::unique_ptr<FirmwareUploadWindow> uploadWindow_;
    TrayController* tray_ = nullptr;
    ServiceMode* service_ = nullptr;
    UploadController* uploads_ = nullptr;
    ServerUpdateMenus* updates_ = nullptr;
    bool shuttingDown_ = false;
};

} // namespace lmt::server
