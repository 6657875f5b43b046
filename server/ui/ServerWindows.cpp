/*
 * Creates and owns every window of the desktop server and wires them to the server: the main
 * window, two monitors, the settings dialogs and the upload window. It also creates controllers
 * for uploads, service mode, the tray and the update menus. Engine, client, telemetry and audit
 * signals update the main window and monitors, while menu actions present dialogs or toggle
 * monitors whose visibility is stored in the server settings. Closing goes through CanClose, which
 * may ask about active clients and then calls Shutdown. Shutdown hides the windows and starts the
 * server's shutdown, and Quit is sent only when the server reports it complete.
 */
#include "ServerWindows.h"

#include "Prompts.h"
#include <core/ClientHub.h>
#include <core/MonitorHub.h>
#include <core/Server.h>
#include <core/ServerSettings.h>
#include <core/audit/AuditTrail.h>
#include <core/telemetry/Telemetry.h>
#include <ui/AboutDialog.h>
#include <ui/AuditWindow.h>
#include <ui/BindingsDialog.h>
#include <ui/FirmwareUploadWindow.h>
#include <ui/MainWindow.h>
#include <ui/MonitorWindow.h>
#include <ui/PasswordDialog.h>
#include <ui/ServerUpdateMenus.h>
#include <ui/ServiceMode.h>
#include <ui/SyslogSettingsWindow.h>
#include <ui/TrayController.h>

#include <QAction>
#include <QFileDialog>
#include <QMenu>

namespace lmt::server {

ServerWindows::ServerWindows(Server& server, Prompts& prompts, DesktopOptions options,
                             QObject* parent)
    : QObject(parent), server_(server), prompts_(prompts), options_(std::move(options)) {
    // Every window is a top-level window of its own: disabling the main
    // window while a dialog is open must not disable the dialog.
    main_ = std::make_unique<MainWindow>();
    MonitorHub& hub = server_.Monitors();
    dataMonitor_ = std::make_unique<MonitorWindow>(MonitorKind::Serial, hub, options_.monitorLevel,
                                                   options_.monitorMaxLines);
    networkMonitor_ = std::make_unique<MonitorWindow>(
        MonitorKind::Network, hub, options_.monitorLevel, options_.monitorMaxLines);
    syslog_ = std::make_unique<SyslogSettingsWindow>(server_);
    passwords_ = std::make_unique<PasswordDialog>(server_, prompts_);
    bindings_ = std::make_unique<BindingsDialog>(server_, prompts_);
    about_ = std::make_unique<AboutDialog>();
    uploadWindow_ = std::make_unique<FirmwareUploadWindow>();

    const MainMenu& menu = main_->Menu();
    MainWindow* mainWindow = main_.get();
    // A chooser given in the options replaces the open-file dialog.
    UploadController::FileChooser chooser = options_.chooseFirmwareFile;
    if (!chooser) {
        chooser = [mainWindow] {
            return QFileDialog::getOpenFileName(
                mainWindow, QStringLiteral("Open"), QString(),
                QStringLiteral("Firmware files (*.SSF *.ssf *.hex *.HEX);;All files (*)"));
        };
    }
    // These controllers are QObject children of this object but are deleted explicitly in the
    // destructor.
    uploads_ =
        new UploadController(server_, prompts_, *uploadWindow_, *main_, std::move(chooser), this);
    service_ = new ServiceMode(server_, *main_, prompts_, server_.Settings().ServiceCode(), this);
    tray_ = new TrayController(
        menu.sendToTray, menu.menu, [this] { HideWindows(); }, [this] { ShowWindows(); }, this);
    // "Send to tray" is usable only where the platform reports a system tray.
    menu.sendToTray->setEnabled(options_.trayAvailable);

    // ---- the engine, observed
    SerialEngine& engine = server_.Engine();
    ClientHub& clients = server_.Clients();
    connect(&server_, &Server::ServerStatusChanged, main_.get(), &MainWindow::SetServerStatus);
    connect(&engine, &SerialEngine::StatusChanged, main_.get(), &MainWindow::SetLinkStatus);
    connect(&clients, &ClientHub::ClientsChanged, main_.get(), &MainWindow::SetClients);
    connect(&clients, &ClientHub::ClientsChanged, tray_, &TrayController::SetClients);
    connect(&engine.Indicators(), &TrafficIndicators::Changed, this,
            [this](TrafficIndicators::Lamp lamp, bool) {
                // The signal's state is ignored and the lamp is read back from the engine, so it
                // shows the engine's current view.
                main_->SetLamp(lamp, server_.Engine().LampLit(lamp));
            });
    // A change of link state redraws every lamp, not only the one that changed.
    connect(&engine, &SerialEngine::LinkStateChanged, this, &ServerWindows::RefreshLamps);
    // A bootloader found in service mode waits for the user's upload.
    server_.Firmware().SetHoldBootloader(true);
    connect(&server_.Firmware(), &FirmwareSession::BootloaderWaiting, this,
            [this] { uploads_->Start(UploadController::Trigger::BootloaderFound); });

    // ---- the monitors
    hub.SetNetworkLevel(networkMonitor_->Level());
    // The hub starts at the monitor's current level; from then on each level change is passed on.
    connect(networkMonitor_.get(), &MonitorWindow::LevelChanged, &hub,
            &MonitorHub::SetNetworkLevel);
    // A monitor the user closes also loses its check mark and its stored setting.
    connect(dataMonitor_.get(), &MonitorWindow::ClosedByUser, this,
            [this] { MonitorClosed(*dataMonitor_, main_->Menu().showCommunicationsMonitor); });
    connect(networkMonitor_.get(), &MonitorWindow::ClosedByUser, this,
            [this] { MonitorClosed(*networkMonitor_, main_->Menu().showNetworkMonitor); });

    // The telemetry's state (broker, page port) under the network monitor's lines.
    Telemetry& telemetry = server_.TelemetryService();
    // Shown once now, then kept up to date by the connection that follows.
    networkMonitor_->SetStatusText(telemetry.StatusText());
    connect(&telemetry, &Telemetry::StatusChanged, networkMonitor_.get(),
            &MonitorWindow::SetStatusText);

    // ---- the menu
    connect(menu.showNetworkMonitor, &QAction::triggered, this,
            [this] { ToggleMonitor(*networkMonitor_, main_->Menu().showNetworkMonitor); });
    connect(menu.showCommunicationsMonitor, &QAction::triggered, this,
            [this] { ToggleMonitor(*dataMonitor_, main_->Menu().showCommunicationsMonitor); });
    connect(menu.setPasswords, &QAction::triggered, this, [this] { Present(*passwords_); });
    connect(menu.bindServer, &QAction::triggered, this, [this] {
        // The main window stays disabled while the binding dialog is open, until Finished
        // re-enables and raises it.
        main_->setEnabled(false);
        Present(*bindings_);
    });
    connect(bindings_.get(), &BindingsDialog::Finished, this, [this] {
        main_->setEnabled(true);
        main_->raise();
    });
    connect(menu.logToSyslog, &QAction::triggered, this, [this] { Present(*syslog_); });
    connect(menu.about, &QAction::triggered, this, [this] { Present(*about_); });
    auto chooseSave = options_.chooseSaveFile;
    if (!chooseSave) {
        // The same save chooser serves the update downloads and the audit window.
        chooseSave = [mainWindow](const QString& proposed, const QString& filter) {
            return QFileDialog::getSaveFileName(mainWindow, QStringLiteral("Save"), proposed,
                                                filter);
        };
    }
    updates_ = new ServerUpdateMenus(server_, *main_, prompts_, *uploads_, chooseSave, this);
    audit_ = std::make_unique<AuditWindow>(server_.Audit(), prompts_, chooseSave);
    connect(menu.showAudit, &QAction::triggered, this, [this] { Present(*audit_); });
    const auto showAuditStatus = [this] {
        AuditTrail& trail = server_.Audit();
        main_->SetAuditStatus(trail.StatusText(), !trail.Problem().isEmpty());
    };
    // Only problem changes refresh the audit status; the first status is set in ShowAtStart.
    connect(&server_.Audit(), &AuditTrail::ProblemChanged, this, showAuditStatus);
    connect(menu.updatesUpdateFirmware, &QAction::triggered, updates_,
            &ServerUpdateMenus::UpdateFirmware);
    connect(menu.serviceUpdateFirmware, &QAction::triggered, this,
            [this] { uploads_->Start(UploadController::Trigger::ServiceMenu); });

    // Every close of the main window asks CanClose first.
    main_->SetCloseGuard([this] { return CanClose(); });
    // Fills the main window with the current state, since the signals above report only later
    // changes.
    main_->SetServerStatus(server_.ServerStatus());
    main_->SetLinkStatus(engine.LinkStatusText());
    main_->SetClients(clients.ConnectedClients());
    RefreshLamps();
}

ServerWindows::~ServerWindows() {
    // The controllers refer to the windows: they go first.
    delete updates_;
    delete uploads_;
    delete service_;
    delete tray_;
}

void ServerWindows::Present(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void ServerWindows::ShowAtStart() {
    ServerSettings& settings = server_.Settings();
    const MainMenu& menu = main_->Menu();
    // setChecked emits toggled, not triggered, so ToggleMonitor does not run here; visibility is
    // applied directly a few lines down.
    menu.showNetworkMonitor->setChecked(settings.ShowNetworkMonitor());
    menu.showCommunicationsMonitor->setChecked(settings.ShowCommunicationMonitor());
    menu.enableAutoUpdate->setChecked(settings.AutoUpdate());
    main_->SetServerStatus(server_.ServerStatus());
    main_->SetLinkStatus(server_.Engine().LinkStatusText());
    main_->SetAuditStatus(server_.Audit().StatusText(), !server_.Audit().Problem().isEmpty());
    main_->show();
    networkMonitor_->setVisible(menu.showNetworkMonitor->isChecked());
    dataMonitor_->setVisible(menu.showCommunicationsMonitor->isChecked());
    // Raised last so the main window ends up above the monitors shown just before.
    main_->raise();
    main_->activateWindow();
}

bool ServerWindows::WriteMonitorSetting(const MonitorWindow& window, bool on) {
    ServerSettings& settings = server_.Settings();
    return window.Kind() == MonitorKind::Network ? settings.SetShowNetworkMonitor(on)
                                                 : settings.SetShowCommunicationMonitor(on);
}

void ServerWindows::ToggleMonitor(MonitorWindow& window, QAction* entry) {
    // The entry's check mark has already flipped: it says what is wanted now.
    const bool show = entry->isChecked();
    // The result of the settings write is not checked here.
    WriteMonitorSetting(window, show);
    if (show)
        Present(window);
    else
        window.hide();
}

void ServerWindows::MonitorClosed(MonitorWindow& window, QAction* entry) {
    // During shutdown a closed monitor leaves its setting and check mark alone, so the stored
    // choice stays as it was before shutdown.
    if (shuttingDown_)
        return;
    WriteMonitorSetting(window, false);
    entry->setChecked(false);
}

void ServerWindows::HideWindows() {
    main_->hide();
    networkMonitor_->hide();
    dataMonitor_->hide();
}

void ServerWindows::ShowWindows() {
    main_->show();
    const MainMenu& menu = main_->Menu();
    // Only monitors whose menu entry is checked come back; the rest stay hidden.
    if (menu.showNetworkMonitor->isChecked())
        networkMonitor_->show();
    if (menu.showCommunicationsMonitor->isChecked())
        dataMonitor_->show();
    main_->raise();
    main_->activateWindow();
}

void ServerWindows::RefreshLamps() {
    SerialEngine& engine = server_.Engine();
    for (int i = 0; i < TrafficIndicators::LampCount; ++i) {
        const auto lamp = TrafficIndicators::Lamp(i);
        main_->SetLamp(lamp, engine.LampLit(lamp));
    }
}

bool ServerWindows::CanClose() {
    // Once Shutdown has begun, any further close is let through.
    if (shuttingDown_)
        return true;
    // The upload window holds the line; the program ends after it.
    if (uploads_->Busy())
        return false;
    ClientHub& clients = server_.Clients();
    const int count = clients.ConnectedClients();
    // Asks only when the hub is active and at least one client is connected. For example, 3
    // clients give "3 Clients active!" followed by the question, with Cancel as the default.
    if (clients.Active() && count > 0) {
        const auto answer = prompts_.Ask(
            Prompts::Kind::Warning, QStringLiteral("Server shutdown?"),
            QString::number(count) + QStringLiteral(" Clients active!") + QLatin1Char('\r') +
                QStringLiteral("Do you want to shutdown the server?"),
            Prompts::Ok | Prompts::Cancel, Prompts::Cancel);
        if (answer != Prompts::Ok)
            return false;
    }
    // Closing is allowed only once shutdown has started.
    Shutdown();
    return true;
}

void ServerWindows::Shutdown() {
    // Runs once; both CanClose and a stop signal can lead here.
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    if (uploads_->Upload().Running())
        uploads_->Upload().Abort(QStringLiteral("Program shutdown"));
    tray_->Remove();
    // The main window is not in this list; it closes through its close guard.
    for (QWidget* w : std::initializer_list<QWidget*>{
             networkMonitor_.get(), dataMonitor_.get(), syslog_.get(), passwords_.get(),
             bindings_.get(), about_.get(), uploadWindow_.get(), audit_.get()})
        w->hide();
    // Connected before server_.Shutdown(), so a completion reported during that call still reaches
    // Quit; UniqueConnection keeps it to a single connection.
    connect(&server_, &Server::ShutdownComplete, this, &ServerWindows::Quit, Qt::UniqueConnection);
    server_.Shutdown();
}

} // namespace lmt::server
