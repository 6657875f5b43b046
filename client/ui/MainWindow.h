/*
 * Declares the client's main window, which is both a QMainWindow and the MainWindowHost that other
 * code uses to enable it, raise it, show the busy window and ask for the installer identity.
 * Everything it depends on arrives in one Services bundle that is stored in services_, and the
 * references in that bundle must outlive the window. Each other window is held by a unique_ptr and
 * reached through an accessor that dereferences it. Menu actions and status panels are raw
 * pointers that stay null until they are built.
 */
#pragma once

#include <features/Captioner.h>
#include <features/FeatureContext.h>

#include <core/HiddenKeys.h>
#include <core/OutputCalibration.h>
#include <core/StatusPanel.h>

#include <QMainWindow>

#include <QHostAddress>
#include <QLocale>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;

namespace lmt::client {

class AboutDialog;
class CommunicationsDialog;
class GraduationDialog;
class SettingsDialog;
class SettingsFileCommands;
class TimeSlotsDialog;
class ServerPasswordDialog;
class SystemStatusDialog;
class BusyWindow;
class ClockDialog;
class DaylightSavingDialog;
class InstallerIdentityDialog;
class OwnersDialog;
class UploadHistoryDialog;
class EventLogDialog;
class ReportDialog;
class SampleGraphWindow;
class ServiceDialog;
class DisplayDialog;
class AutoInstallDialog;
class ClientUpdates;
class LimiterLanguageMenu;

// The client's main window: the menus, the four status-bar panels, Connect,
// Disconnect and Exit, the two hidden key sequences and the program language.
// It owns every other window, created once here and then shown and hidden.
class MainWindow : public QMainWindow, public MainWindowHost {
    Q_OBJECT
public:
    // Because of its reference members, a Services value can only be built with all four
    // references bound, and it cannot be copy-assigned afterwards.
    struct Services {
        ClientCore& core;
        Prompts& prompts;
        const Clock& clock;
        ClientSettings& settings;
        QLocale locale = QLocale::system();
        // Where the Communications dialog's search goes (tests: one host).
        QHostAddress searchTarget = QHostAddress(QHostAddress::Broadcast);
        // Ends the program (tests record it instead).
        std::function<void()> quit = {};
        // The automatic installation's waits (tests shorten them).
        InstallTimes installTimes = {};
    };

    explicit MainWindow(Services services);
    // Declared here and defined out of line, so the unique_ptr members of the forward-declared
    // window types are destroyed where those types are complete.
    ~MainWindow() override;

    // MainWindowHost
    void SetMainEnabled(bool enabled) override { setEnabled(enabled); }
    void BringMainToFront() override;
    void ShowBusy(bool shown) override;
    // `done` receives whether an identity was stored.
    void AskInstallerIdentity(std::function<void(bool stored)> done) override;

    // Menu handlers.
    void ConnectToServer();
    void DisconnectFromServer();
    void ExitProgram();
    // `index` picks the entry in programLanguage_, so it must lie from 0 to 3.
    void SetProgramLanguageFromMenu(int index); // the menu of program languages
    // Applies the program language to every window; `previous` is the
    // language the status panels are in now.
    void SetProgramLanguage(int previous);

    // The other windows, for tests and screenshots.
    CommunicationsDialog& Communications() const { return *comm_; }
    AboutDialog& About() const { return *about_; }
    SystemStatusDialog& SystemStatus() const { return *systemStatus_; }
    ServerPasswordDialog& ServerPassword() const { return *password_; }
    BusyWindow& Busy() const { return *busy_; }
    GraduationDialog& Graduation() const { return *graduate_; }
    SettingsDialog& Settings() const { return *settingsForm_; }
    TimeSlotsDialog& TimeSlots() const { return *timeSlots_; }
    SettingsFileCommands& SettingsFiles() const { return *settingsFiles_; }
    InstallerIdentityDialog& Installer() const { return *installer_; }
    OwnersDialog& Owners() const { return *owners_; }
    UploadHistoryDialog& History() const { return *uploadHistory_; }
    DaylightSavingDialog& DaylightSaving() const { return *dst_; }
    ClockDialog& LimiterClock() const { return *clock_; }
    EventLogDialog& EventLog() const { return *eventLog_; }
    ReportDialog& ReportWindow() const { return *report_; }
    SampleGraphWindow& SampleGraph() const { return *sampleGraph_; }
    ServiceDialog& Service() const { return *service_; }
    DisplayDialog& DisplayUnit() const { return *displayUnit_; }
    AutoInstallDialog& AutoInstall() const { return *autoInstall_; }
    ClientUpdates& Updates() const { return *updates_; }
    LimiterLanguageMenu& LimiterLanguage() const { return *limiterLanguageMenu_; }
    FeatureContext& Context() { return context_; }
    const CaptionRegistry& Captions() const { return registry_; }
    // Indexes panels_ through Index(panel), and the pointers there stay null until the status bar
    // is built.
    QLabel* Panel(StatusPanel panel) const { return panels_[Index(panel)]; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* Action(QMenu* menu, const char* name, const LanguageEntry& entry);
    QMenu* SubMenu(QMenu* parent, const char* name, const LanguageEntry& entry);
    void BuildMenus();
    void BuildStatusBar();
    void ApplyMenus(const MenuState& menus);
    void TickProgramLanguage(int index);
    void TickLimiterLanguage(int index);
    bool ConfirmQuit();

    // Members are constructed in this order and destroyed in reverse, so the windows below go
    // before captions_, context_, registry_ and services_, and can still use them while being
    // destroyed.
    Services services_;
    CaptionRegistry registry_;
    UploadHistory history_;
    FeatureContext context_;
    Captioner captions_;
    HiddenKeys keys_;
    bool shownOnce_ = false;
    // Starts at 0, the first language index.
    int appliedLanguage_ = 0;
    bool quitAfterDisconnect_ = false;

    // Value-initialised, so every slot is nullptr until it is filled.
    std::array<QLabel*, StatusPanelCount> panels_{};
    QMenu* lmtMenu_ = nullptr;
    QAction* lmtMenuAction_ = nullptr;
    QAction* display_ = nullptr;
    QAction* connect_ = nullptr;
    QAction* disconnect_ = nullptr;
    QAction* communications_ = nullptr;
    QAction* resetStatus_ = nullptr;
    // Both arrays have four slots, so a language index outside 0 to 3 falls outside them.
    std::array<QAction*, 4> programLanguage_{};          // by language index
    std::array<QAction*, 4> limiterLanguage_{};          // by language index
    LimiterLanguageMenu* limiterLanguageMenu_ = nullptr; // their handlers

    std::unique_ptr<CommunicationsDialog> comm_;
    std::unique_ptr<AboutDialog> about_;
    std::unique_ptr<BusyWindow> busy_;
    std::unique_ptr<SystemStatusDialog> systemStatus_;
    std::unique_ptr<ServerPasswordDialog> password_;
    std::unique_ptr<GraduationDialog> graduate_;
    std::unique_ptr<SettingsDialog> settingsForm_;
    std::unique_ptr<TimeSlotsDialog> timeSlots_;
    std::unique_ptr<SettingsFileCommands> settingsFiles_;
    std::unique_ptr<InstallerIdentityDialog> installer_;
    std::unique_ptr<OwnersDialog> owners_;
    std::unique_ptr<UploadHistoryDialog> uploadHistory_;
    std::unique_ptr<DaylightSavingDialog> dst_;
    std::unique_ptr<ClockDialog> clock_;
    std::unique_ptr<SampleGraphWindow> sampleGraph_;
    std::unique_ptr<EventLogDialog> eventLog_;
    std::unique_ptr<ReportDialog> report_;
    std::unique_ptr<ServiceDialog> service_;
    std::unique_ptr<DisplayDialog> displayUnit_;
    std::unique_ptr<AutoInstallDialog> autoInstall_;
    std::unique_ptr<ClientUpdates> updates_;
    // A QAction rather than a QMenu, the action that stands for the submenu in its parent menu.
    QAction* updatesMenu_ = nullptr; // the "Updates" submenu
};

} // namespace lmt::client
