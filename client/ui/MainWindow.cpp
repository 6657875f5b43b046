/*
 * Builds and runs the client's main window and ties every feature window to it and to the shared
 * ClientCore. The constructor sets the start-up language and builds the menus and the status bar.
 * It then creates each feature dialog once and links them to each other. It subscribes to core
 * signals that update the status panels, menu states, the limiter-language tick, the service-mode
 * title and the busy window. Menu and window captions are collected in `captions_` and applied
 * through `registry_` whenever the program language is set, which first happens on the first show.
 * Quitting goes through ConfirmQuit. When a disconnect is still pending, `quitAfterDisconnect_`
 * delays the quit until the core reports Disconnected. Typed characters are fed to `keys_` to
 * unlock hidden service features.
 */
#include <ui/MainWindow.h>

#include <ui/CommunicationsDialog.h>

#include <features/AboutDialog.h>
#include <features/AutoInstallDialog.h>
#include <features/BusyWindow.h>
#include <features/ClientUpdates.h>
#include <features/ClockDialog.h>
#include <features/DaylightSavingDialog.h>
#include <features/DisplayDialog.h>
#include <features/EventLogDialog.h>
#include <features/GraduationDialog.h>
#include <features/InstallerIdentityDialog.h>
#include <features/InstallerIdentityTexts.h>
#include <features/LimiterLanguageMenu.h>
#include <features/LiveView.h>
#include <features/OwnersDialog.h>
#include <features/ReportDialog.h>
#include <features/SampleGraphWindow.h>
#include <features/ServerPasswordDialog.h>
#include <features/ServiceDialog.h>
#include <features/SettingsDialog.h>
#include <features/SettingsFileCommands.h>
#include <features/SystemStatusDialog.h>
#include <features/TimeSlotsDialog.h>
#include <features/UploadHistoryDialog.h>

#include <core/ClientTexts.h>
#include <core/ReportTexts.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace lmt::client {

// Log category for this window; the only use below records that the service code was entered.
Q_LOGGING_CATEGORY(lcMain, "lmt.client.main")

namespace txt {
inline constexpr E MainCaption = {"LMT9", "LMT9", "LMT9", "LMT9"};
inline constexpr E File = {"File", "Bestand", "Fichier", "Datei"};
inline constexpr E Exit = {"Exit", "Afsluiten", "Quitter", "Beenden"};
inline constexpr E Connection = {"Connection", "Verbinding", "Connexion", "Verbindung"};
inline constexpr E Connect = {"Connect", "Verbinden", "Connecter", "Verbinden"};
inline constexpr E Disconnect = {"Disconnect", "Verbreken", "Déconnecter", "Trennen"};
inline constexpr E SetLmtLanguage = {"Set LMT Language", "LMT-taal instellen", "Langue du LMT",
                                     "LMT-Sprache einstellen"};
inline constexpr E ReadSettings = {"Read settings", "Instellingen lezen", "Lire les paramètres",
                                   "Einstellungen lesen"};
inline constexpr E SystemSettings = {"System settings", "Systeeminstellingen", "Paramètres système",
                                     "Systemeinstellungen"};
inline constexpr E TimeSlots = {"TimeSlots", "Tijdsloten", "Plages horaires", "Zeitfenster"};
inline constexpr E DaylightSavingTable = {"Daylight saving table", "Zomertijdtabel",
                                          "Table de l'heure d'été", "Sommerzeittabelle"};
inline constexpr E Clock = {"Clock", "Klok", "Horloge", "Uhr"};
inline constexpr E ReadGraduationDate = {"Read graduation date", "IJkdatum lezen",
                                         "Lire la date d'étalonnage", "Eichdatum lesen"};
inline constexpr E StoreDataToFile = {"Store data to file", "Gegevens opslaan in bestand",
                                      "Enregistrer dans un fichier", "Daten in Datei speichern"};
inline constexpr E AdjustSettings = {"Adjust settings", "Instellingen aanpassen",
                                     "Modifier les paramètres", "Einstellungen ändern"};
inline constexpr E AdjustClock = {"Adjust clock", "Klok instellen", "Régler l'horloge",
                                  "Uhr stellen"};
inline constexpr E AutomaticInstall = {"Automatic install", "Automatische installatie",
                                       "Installation automatique", "Automatische Installation"};
inline constexpr E SetGraduationDate = {"Set graduation date", "IJkdatum instellen",
                                        "Définir la date d'étalonnage", "Eichdatum festlegen"};
inline constexpr E LoadDataFromFile = {"Load data from file", "Gegevens laden uit bestand",
                                       "Charger depuis un fichier", "Daten aus Datei laden"};
inline constexpr E SystemInfo = {"LMT system info", "LMT-systeeminfo", "Infos système LMT",
                                 "LMT-Systeminfo"};
inline constexpr E UploadHistory = {"Upload history", "Uploadgeschiedenis", "Historique des envois",
                                    "Upload-Verlauf"};
inline constexpr E SystemStatus = {"System status", "Systeemstatus", "État du système",
                                   "Systemstatus"};
inline constexpr E ReadSampleData = {"Read sound-sample data", "Geluidsmetingen lezen",
                                     "Lire les mesures sonores", "Schallmessdaten lesen"};
inline constexpr E ResetLmtStatus = {"Reset LMT status", "LMT-status resetten",
                                     "Réinitialiser l'état du LMT", "LMT-Status zurücksetzen"};
inline constexpr E Display = {"Display", "Display", "Afficheur", "Display"};
inline constexpr E Options = {"Options", "Opties", "Options", "Optionen"};
inline constexpr E Communications = {"Communications", "Communicatie", "Communications",
                                     "Kommunikation"};
inline constexpr E SetProgramLanguage = {"Set program language", "Programmataal instellen",
                                         "Langue du programme", "Programmsprache einstellen"};
inline constexpr E InternetUpdates = {"Internet updates", "Internet-updates",
                                      "Mises à jour par Internet", "Internet-Updates"};
inline constexpr E Updates = {"Updates", "Updates", "Mises à jour", "Updates"};
inline constexpr E WhatsNew = {"What's new", "Wat is er nieuw", "Nouveautés", "Was ist neu"};
inline constexpr E UpdateNow = {"Update now", "Nu bijwerken", "Mettre à jour maintenant",
                                "Jetzt aktualisieren"};
inline constexpr E AboutMenu = {"About", "Info", "À propos", "Über"};
} // namespace txt

// `history_` and `context_` are built from parts of `services_`. `context_` also refers to
// `registry_`, `history_` and this window, and is handed to every feature dialog below. `keys_` is
// seeded with the service and reset codes read from the settings.
MainWindow::MainWindow(Services services)
    : services_(std::move(services)),
      history_(services_.core, services_.clock), context_{services_.core,  services_.prompts,
                                                          services_.clock, services_.settings,
                                                          registry_,       *this,
                                                          history_},
      keys_(services_.settings.ServiceCode(), services_.settings.ResetCode()) {
    setObjectName(QStringLiteral("TMainForm"));
    // When the caller gives no quit function, quitting is posted through a zero-delay timer. The
    // application then quits after the current event handler returns, not from inside it.
    if (!services_.quit)
        services_.quit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    ClientCore& core = services_.core;

    // Start-up: the first start writes the initial keys; the language comes
    // from the file or the user's locale.
    core.Language().Set(services_.settings.StartUp(services_.locale));
    // Records which language is in force; SetProgramLanguage updates it on each later change.
    appliedLanguage_ = core.Language().Index();
    // These texts are set before the PanelChanged connection exists, so the loop at the end of the
    // constructor copies them into the labels.
    core.SetPanel(StatusPanel::Connection, core.Text(txt::NotConnected));
    core.SetServiceMode(false);

    // The body: the name, or the live levels while a device answers.
    setCentralWidget(new LiveView(context_, this));

    // The menus and status bar must exist before the dialogs and signal handlers below:
    // `updatesMenu_` and `panels_` are filled here and used later in this constructor.
    BuildMenus();
    BuildStatusBar();
    // Captions are only collected here. They are applied on the first show, when
    // SetProgramLanguage calls `registry_.ApplyAll`.
    registry_.Register(&captions_);
    captions_.Add(static_cast<QWidget*>(this), txt::MainCaption);
    resize(640, 400);

    // The other windows, once, in the order the program always made them.
    comm_ = std::make_unique<CommunicationsDialog>(context_, services_.searchTarget);
    about_ = std::make_unique<AboutDialog>(context_);
    about_->SetLocale(services_.locale);
    busy_ = std::make_unique<BusyWindow>(context_);
    systemStatus_ = std::make_unique<SystemStatusDialog>(context_);
    password_ = std::make_unique<ServerPasswordDialog>(context_);
    graduate_ = std::make_unique<GraduationDialog>(context_);
    installer_ = std::make_unique<InstallerIdentityDialog>(context_);
    owners_ = std::make_unique<OwnersDialog>(context_);
    uploadHistory_ = std::make_unique<UploadHistoryDialog>(context_);
    uploadHistory_->SetLocale(services_.locale);
    dst_ = std::make_unique<DaylightSavingDialog>(context_);
    clock_ = std::make_unique<ClockDialog>(context_);
    clock_->SetLocale(services_.locale);
    settingsForm_ = std::make_unique<SettingsDialog>(context_);
    timeSlots_ = std::make_unique<TimeSlotsDialog>(context_);
    // The file commands hold the busy window and the event log holds the sample graph, so `busy_`
    // and `sampleGraph_` are created before them.
    settingsFiles_ = std::make_unique<SettingsFileCommands>(context_, *busy_, this);
    sampleGraph_ = std::make_unique<SampleGraphWindow>(context_);
    sampleGraph_->SetLocale(services_.locale);
    eventLog_ = std::make_unique<EventLogDialog>(context_, *sampleGraph_);
    eventLog_->SetLocale(services_.locale);
    report_ = std::make_unique<ReportDialog>(context_);
    report_->SetLocale(services_.locale);
    // A report requested from the event log opens with that log's days.
    connect(eventLog_.get(), &EventLogDialog::ReportRequested, this,
            [this] { report_->OpenFromEventLog(eventLog_.get(), eventLog_->Days()); });
    service_ = std::make_unique<ServiceDialog>(context_);
    displayUnit_ = std::make_unique<DisplayDialog>(context_);
    autoInstall_ = std::make_unique<AutoInstallDialog>(context_, services_.installTimes);
    // The installation window shows or hides the system-status window through this callback.
    autoInstall_->SetStatusWindow([this](bool shown) {
        if (shown)
            systemStatus_->SysStatusClick();
        else
            systemStatus_->hide();
    });
    // The installation samples the levels this window shows: it stays open
    // as long as the installation window is open.
    systemStatus_->SetCloseGuard([this] { return autoInstall_->isVisible(); });
    // `updatesMenu_` was set by BuildMenus, so the updates feature gets the hidden Updates submenu
    // action.
    updates_ = std::make_unique<ClientUpdates>(context_, updatesMenu_);
    // "Owner info": the owners window opens over the settings dialog, which is
    // given back when the owners window closes.
    connect(settingsForm_.get(), &SettingsDialog::OwnerInfoRequested, this,
            [this](bool editable) { owners_->OwnerInfoClick(settingsForm_.get(), editable); });
    connect(owners_.get(), &OwnersDialog::Closed, this,
            [this] { settingsForm_->OwnerInfoClosed(); });

    // Each panel change in the core rewrites the matching status-bar label.
    connect(&core, &ClientCore::PanelChanged, this,
            [this](StatusPanel panel, const QString& text) { Panel(panel)->setText(text); });
    // Every change in the connection facts recomputes which menus are enabled.
    connect(&core, &ClientCore::FactsChanged, this,
            [this](const ConnectionFacts& facts) { ApplyMenus(MenuStateFor(facts)); });
    connect(&core, &ClientCore::LimiterLanguageChanged, this, &MainWindow::TickLimiterLanguage);
    // Send and receive counters replace the window title only in service mode; otherwise the title
    // keeps its caption.
    connect(&core, &ClientCore::CountersChanged, this, [this](quint32 tx, quint32 rx) {
        if (services_.core.ServiceMode())
            setWindowTitle(QStringLiteral("TX: %1; RX: %2").arg(tx).arg(rx));
    });
    // While the core waits, the whole main window is disabled under the busy window. The window is
    // enabled again only if the busy window is still visible, so an end without a matching start
    // leaves the state alone.
    connect(&core, &ClientCore::BusyWait, this, [this](bool waiting) {
        if (waiting) {
            setEnabled(false);
            busy_->show();
            busy_->raise();
        } else if (busy_->isVisible()) {
            setEnabled(true);
            busy_->hide();
        }
    });
    // A Disconnected signal quits the program only when an exit was waiting for it.
    connect(&core, &ClientCore::Disconnected, this, [this] {
        if (quitAfterDisconnect_)
            services_.quit();
    });
    // Copies the panel texts the core already holds, including the "not connected" text set above.
    for (int i = 0; i < StatusPanelCount; ++i)
        panels_[size_t(i)]->setText(core.Panel(StatusPanel(i)));
    // Sets the first menu state from the facts known at start-up.
    ApplyMenus(MenuStateFor(core.Facts()));
}

MainWindow::~MainWindow() = default;

// Creates each item with an empty text; its caption comes from `entry` when the captions are
// applied. The object name identifies the item.
QAction* MainWindow::Action(QMenu* menu, const char* name, const LanguageEntry& entry) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    captions_.Add(action, entry);
    return action;
}

QMenu* MainWindow::SubMenu(QMenu* parent, const char* name, const LanguageEntry& entry) {
    QMenu* menu = parent->addMenu(QString());
    menu->setObjectName(QString::fromLatin1(name));
    captions_.Add(menu, entry);
    return menu;
}

// Top-level menus are created with the placeholder text "LMT". Those given an entry get their
// caption replaced when the captions are applied; the LMT menu gets none and keeps "LMT".
void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto top = [this, bar](const char* name, const LanguageEntry* entry) {
        QMenu* menu = bar->addMenu(QStringLiteral("LMT"));
        menu->setObjectName(QString::fromLatin1(name));
        if (entry)
            captions_.Add(menu, *entry);
        return menu;
    };

    QMenu* file = top("File1", &txt::File);
    connect(Action(file, "Exit1", txt::Exit), &QAction::triggered, this, &MainWindow::ExitProgram);

    QMenu* connection = top("Connection1", &txt::Connection);
    connect_ = Action(connection, "Connect1", txt::Connect);
    disconnect_ = Action(connection, "Disconnect1", txt::Disconnect);
    connect(connect_, &QAction::triggered, this, &MainWindow::ConnectToServer);
    connect(disconnect_, &QAction::triggered, this, &MainWindow::DisconnectFromServer);

    lmtMenu_ = top("LMT1", nullptr); // "LMT" is the same in every language
    lmtMenuAction_ = lmtMenu_->menuAction();
    QMenu* lmtLanguage = SubMenu(lmtMenu_, "SetLMTLanguage1", txt::SetLmtLanguage);
    const std::pair<const char*, int> limiterItems[] = {
        {"English1", English}, {"Dutch1", Dutch}, {"German1", German}, {"French1", French}};
    const LanguageEntry* names[] = {&txt::English, &txt::Dutch, &txt::French, &txt::German};
    // Each limiter-language item is stored at its language index in `limiterLanguage_`, so ticking
    // by index and ApplyMenus can reach it.
    for (auto [name, index] : limiterItems) {
        QAction* a = Action(lmtLanguage, name, *names[index]);
        a->setCheckable(true);
        limiterLanguage_[size_t(index)] = a;
    }
    // The four limiter-language actions are handed to LimiterLanguageMenu; their triggers are not
    // connected here.
    limiterLanguageMenu_ = new LimiterLanguageMenu(services_.core, limiterLanguage_, this);
    QMenu* read = SubMenu(lmtMenu_, "Readsettings1", txt::ReadSettings);
    connect(Action(read, "Audiosettings1", txt::SystemSettings), &QAction::triggered, this,
            [this] { settingsForm_->ReadSystemSettings(); });
    connect(Action(read, "Timeslots2", txt::TimeSlots), &QAction::triggered, this,
            [this] { timeSlots_->ReadTimeSlots(); });
    connect(Action(read, "DST2", txt::DaylightSavingTable), &QAction::triggered, this,
            [this] { dst_->ReadDaylightSavingTable(); });
    connect(Action(read, "Clock2", txt::Clock), &QAction::triggered, this,
            [this] { clock_->ShowClock(); });
    connect(Action(read, "Graduate2", txt::ReadGraduationDate), &QAction::triggered, this,
            [this] { graduate_->ReadGraduationDate(); });
    connect(Action(read, "Storedata1", txt::StoreDataToFile), &QAction::triggered, this,
            [this] { settingsFiles_->StoreSettingsToFile(); });
    QMenu* adjust = SubMenu(lmtMenu_, "Adjustsettings1", txt::AdjustSettings);
    connect(Action(adjust, "Systemsettings1", txt::SystemSettings), &QAction::triggered, this,
            [this] { settingsForm_->AdjustSystemSettings(); });
    connect(Action(adjust, "Timeslots1", txt::TimeSlots), &QAction::triggered, this,
            [this] { timeSlots_->AdjustTimeSlots(); });
    connect(Action(adjust, "DST1", txt::DaylightSavingTable), &QAction::triggered, this,
            [this] { dst_->AdjustDaylightSavingTable(); });
    connect(Action(adjust, "Clock1", txt::AdjustClock), &QAction::triggered, this,
            [this] { clock_->AdjustClock(); });
    connect(Action(adjust, "Autoinstall1", txt::AutomaticInstall), &QAction::triggered, this,
            [this] { autoInstall_->AutoInstallClick(); });
    connect(Action(adjust, "Graduate1", txt::SetGraduationDate), &QAction::triggered, this,
            [this] { graduate_->AdjustGraduationDate(); });
    connect(Action(adjust, "Loaddata1", txt::LoadDataFromFile), &QAction::triggered, this,
            [this] { settingsFiles_->LoadSettingsFromFile(); });
    QMenu* info = SubMenu(lmtMenu_, "Systeminfo1", txt::SystemInfo);
    connect(Action(info, "Uploadhistory1", txt::UploadHistory), &QAction::triggered, this,
            [this] { uploadHistory_->InstallerInfoClick(); });
    connect(Action(info, "SysStatus", txt::SystemStatus), &QAction::triggered, this,
            [this] { systemStatus_->SysStatusClick(); });
    connect(Action(lmtMenu_, "Readsampledata1", txt::ReadSampleData), &QAction::triggered, this,
            [this] { eventLog_->GetSampleDataClick(); });
    connect(Action(lmtMenu_, "Report1", txt::report::MenuItem), &QAction::triggered, this,
            [this] { report_->ReportClick(); });
    // "Reset LMT status" stays hidden until keyPressEvent receives the hidden reset sequence.
    resetStatus_ = Action(lmtMenu_, "ResetLMTstatus1", txt::ResetLmtStatus);
    connect(resetStatus_, &QAction::triggered, this, [this] { service_->ResetLimiterStatus(); });
    resetStatus_->setVisible(false);

    // The display unit's dialog; its menu follows the device.
    display_ = bar->addAction(QString());
    display_->setObjectName(QStringLiteral("Display1"));
    captions_.Add(display_, txt::Display);
    connect(display_, &QAction::triggered, this, [this] { displayUnit_->OpenDisplaySettings(); });

    QMenu* options = top("Options1", &txt::Options);
    communications_ = Action(options, "Communications1", txt::Communications);
    connect(communications_, &QAction::triggered, this, [this] { comm_->OpenCommunications(); });
    QMenu* program = SubMenu(options, "Setprogramlanguage1", txt::SetProgramLanguage);
    const std::pair<const char*, int> programItems[] = {
        {"English2", English}, {"Dutch2", Dutch}, {"German2", German}, {"French2", French}};
    // Program-language items are stored by language index in `programLanguage_` like the limiter
    // items.
    for (auto [name, index] : programItems) {
        QAction* a = Action(program, name, *names[index]);
        a->setCheckable(true);
        // A structured binding cannot be captured directly by a lambda in C++17, so `index` is
        // copied in with an init-capture.
        connect(a, &QAction::triggered, this,
                [this, index = index] { SetProgramLanguageFromMenu(index); });
        programLanguage_[size_t(index)] = a;
    }
    programLanguage_[German]->setEnabled(false); // German only through LMT9.ini
    connect(Action(options, "InstallerIdentity1", txt::installer::Caption), &QAction::triggered,
            this, [this] { installer_->InstallerIdentityClick(); });
    connect(Action(options, "InternetUpdates1", txt::InternetUpdates), &QAction::triggered, this,
            [this] { updates_->InternetUpdatesClick(); });
    QMenu* updates = SubMenu(options, "Updates1", txt::Updates);
    connect(Action(updates, "Whatsnew1", txt::WhatsNew), &QAction::triggered, this,
            [this] { updates_->WhatsnewClick(); });
    connect(Action(updates, "Updatenow1", txt::UpdateNow), &QAction::triggered, this,
            [this] { updates_->DownloadNowClick(); });
    // The Updates submenu starts hidden. Its action is kept in `updatesMenu_` and passed to
    // ClientUpdates.
    updates->menuAction()->setVisible(false);
    updatesMenu_ = updates->menuAction();

    // About, like Display, is a bare menu-bar action without a menu.
    QAction* about = bar->addAction(QString());
    about->setObjectName(QStringLiteral("About1"));
    captions_.Add(about, txt::AboutMenu);
    connect(about, &QAction::triggered, this, [this] { about_->OpenAbout(); });
}

// Four labels with minimum widths 150, 200, 200 and 50 pixels. Only the Activity panel gets a
// stretch factor of 1; the others keep stretch 0.
void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    const int widths[StatusPanelCount] = {150, 200, 200, 50};
    for (int i = 0; i < StatusPanelCount; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The last panel takes the rest of the bar.
        bar->addWidget(panel, StatusPanel(i) == StatusPanel::Activity ? 1 : 0);
        panels_[size_t(i)] = panel;
    }
}

// The LMT menu is disabled both as a menu-bar action and as a menu. The limiter-language items
// follow their own flag, separate from the LMT menu.
void MainWindow::ApplyMenus(const MenuState& m) {
    connect_->setEnabled(m.connect);
    disconnect_->setEnabled(m.disconnect);
    communications_->setEnabled(m.communications);
    lmtMenuAction_->setEnabled(m.lmt);
    lmtMenu_->setEnabled(m.lmt);
    display_->setEnabled(m.display);
    for (QAction* a : limiterLanguage_)
        a->setEnabled(m.lmtLanguage);
}

void MainWindow::BringMainToFront() {
    raise();
    activateWindow();
}

// Unlike the BusyWait handler, this shows or hides the busy window without disabling the main
// window.
void MainWindow::ShowBusy(bool shown) {
    if (shown) {
        busy_->show();
        busy_->raise();
    } else {
        busy_->hide();
    }
}

// The installer identity dialog asks for the identity and calls `done` with whether it was stored.
void MainWindow::AskInstallerIdentity(std::function<void(bool stored)> done) {
    installer_->Ask(std::move(done));
}

// Runs once, on the first show. The current index is passed as "previous", so the panel texts are
// translated from that language to itself, and all captions are applied for the first time. The
// updates feature's FormShow also runs only this once.
void MainWindow::showEvent(QShowEvent* event) {
    if (!shownOnce_) {
        shownOnce_ = true;
        SetProgramLanguage(services_.core.Language().Index());
        updates_->FormShow();
    }
    QMainWindow::showEvent(event);
}

// Ticks exactly one of the four items; an index outside 0–3 leaves all of them unticked.
void MainWindow::TickProgramLanguage(int index) {
    for (int i = 0; i < 4; ++i)
        programLanguage_[size_t(i)]->setChecked(i == index);
}

void MainWindow::TickLimiterLanguage(int index) {
    for (int i = 0; i < 4; ++i)
        limiterLanguage_[size_t(i)]->setChecked(i == index);
}

// Applies the core's current language everywhere: the menu ticks, all registered captions, the
// updates feature and the status panels. The panels are translated from `previous` to the current
// language, so a panel showing the Dutch "not connected" text switches to English when English is
// chosen.
void MainWindow::SetProgramLanguage(int previous) {
    ClientCore& core = services_.core;
    const int current = core.Language().Index();
    TickProgramLanguage(current);
    registry_.ApplyAll(current);
    updates_->SetLanguage(current);
    for (int i = 0; i < StatusPanelCount; ++i) {
        const auto panel = StatusPanel(i);
        core.SetPanel(panel, txt::TranslateStatusPanel(core.Panel(panel), previous, current));
    }
    appliedLanguage_ = current;
}

// The choice is written to the settings before it is applied. The previous index is read before
// Language().Set so that the status panels can be translated from it.
void MainWindow::SetProgramLanguageFromMenu(int index) {
    services_.settings.WriteLanguage(index);
    const int previous = services_.core.Language().Index();
    services_.core.Language().Set(index);
    SetProgramLanguage(previous);
}

// Connects to the IP address stored in the settings, which the Communications dialog writes when
// it closes.
void MainWindow::ConnectToServer() {
    services_.core.Connect(services_.settings.IPAddress());
}

void MainWindow::DisconnectFromServer() {
    services_.core.Disconnect();
}

// Returns true at once when no socket is connected. When connected, the user must confirm with OK,
// which disconnects and returns true; Cancel returns false and keeps the program running.
bool MainWindow::ConfirmQuit() {
    ClientCore& core = services_.core;
    if (!core.SocketConnected())
        return true;
    if (services_.prompts.Ask(Prompts::Kind::Warning, core.Text(txt::ConnectedToServer),
                              core.Text(txt::QuitWhileConnected), Prompts::Ok | Prompts::Cancel,
                              Prompts::Ok) != Prompts::Ok)
        return false;
    core.Disconnect();
    return true;
}

// If the disconnect is still pending after confirmation, the quit is deferred. The Disconnected
// handler in the constructor performs it.
void MainWindow::ExitProgram() {
    if (!ConfirmQuit())
        return;
    if (services_.core.DisconnectPending()) {
        quitAfterDisconnect_ = true; // quits once the server's queue is empty
        return;
    }
    services_.quit();
}

// While a deferred quit is waiting, further close attempts are ignored without asking again.
// Otherwise this follows the same path as ExitProgram, except that a pending disconnect also
// ignores this close event.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (quitAfterDisconnect_ || !ConfirmQuit()) {
        event->ignore();
        return;
    }
    if (services_.core.DisconnectPending()) {
        quitAfterDisconnect_ = true;
        event->ignore();
        return;
    }
    event->accept();
    // The other windows are windows of their own: the program ends with this one.
    services_.quit();
}

// Every character of the typed text is fed in turn, so a sequence spread over several key events
// is still recognised. Whether the limiter or the display unit is present is passed with each
// character. The event is always passed on to QMainWindow afterwards.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    ClientCore& core = services_.core;
    for (QChar key : event->text()) {
        switch (keys_.Feed(key, core.LimiterPresent(), core.DisplayPresent())) {
        case HiddenKeys::Result::ServiceDialog:
            qCInfo(lcMain) << "service code entered";
            service_->Open();
            break;
        case HiddenKeys::Result::DisplayServiceFlag:
            core.SetDisplayServiceFlag(true);
            break;
        case HiddenKeys::Result::ShowResetMenu:
            resetStatus_->setVisible(true);
            break;
        case HiddenKeys::Result::None:
            break;
        }
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace lmt::client
