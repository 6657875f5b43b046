/*
 * Builds lmtconfig's main window and wires the program together. It owns the settings, the
 * language, the configuration image, the command link with the transfer and port test that share
 * it, the update check and the tool windows. Menu and task bar share the same QActions, kept by
 * object name in actions_. A tool window or a transfer disables the main window until it closes or
 * finishes. status_ keeps what is known of the limiter on the current port, and the TX and RX
 * lamps are counters that the timer counts down.
 */
#include <ui/MainWindow.h>

#include <ui/AboutDialog.h>
#include <ui/BypassDialog.h>
#include <ui/DaylightSavingDialog.h>
#include <ui/PortDialog.h>
#include <ui/ProgressWindow.h>
#include <ui/StatusPanel.h>
#include <ui/SystemInfoDialog.h>
#include <ui/TimeSlotsDialog.h>

#include <core/CommandLink.h>
#include <core/ConfigFile.h>
#include <core/ConfigTransfer.h>
#include <core/LocalTime.h>
#include <core/PortTest.h>
#include <core/Texts.h>
#include <core/UpdateCheck.h>

#include <Clock.h>
#include <Prompts.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lmt::config {

namespace {

// The indicators count down in ticks of the platform's usual timer
// resolution, so a blink of 10 ticks stays visible; the timer runs only while
// one is lit.
constexpr int BlinkTickMs = 15;
// The narrowest the fixed-size window is made, whatever its texts need.
constexpr int ClientWidth = 592;

struct MenuText {
    const char* name;
    const LanguageEntry* text;
};
// Object names and their texts. AdjustFormLanguage looks each name up among the menus first, then
// the actions, so OptionsLang, a menu also kept as an action, gets its title.
const MenuText MenuTexts[] = {
    {"MenuFile", &txt::MenuFile},
    {"FileLoad", &txt::FileLoad},
    {"FileSave", &txt::FileSave},
    {"FileExit", &txt::FileExit},
    {"Config", &txt::Config},
    {"ConfigTimeSlots", &txt::ConfigTimeSlots},
    {"ConfigBypass", &txt::ConfigBypass},
    {"ConfigDST", &txt::ConfigDST},
    {"ConfigSystem", &txt::ConfigSystem},
    {"Connection", &txt::Connection},
    {"ConnectionPort", &txt::ConnectionPort},
    {"ConnectionUpload", &txt::ConnectionUpload},
    {"ConnectionDownload", &txt::ConnectionDownload},
    {"Options", &txt::Options},
    {"OptionsLang", &txt::OptionsLang},
    {"LangEN", &txt::LangEN},
    {"LangNL", &txt::LangNL},
    {"OptionsUpdates", &txt::OptionsUpdates},
    {"About", &txt::About},
};

} // namespace

// No maximize button: the window has a fixed size, set by AdjustFormLanguage.
MainWindow::MainWindow(MainWindowDeps deps)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      deps_(std::move(deps)), settings_(deps_.SettingsPath) {
    setObjectName(QStringLiteral("TMainForm"));

    // Start-up: the settings, the language, the port, then the image's defaults.
    language_.Set(settings_.StartUpLanguage(deps_.Locale));
    portName_ = settings_.Port();
    // The language is set first because the image's default settings take a text in it; today's
    // date comes from the injected clock.
    ResetToDefaults(image_, TodayUtc(*deps_.Time), language_.Text(txt::DefaultSettings));
    // The stored operator name replaces the default one.
    image_.OperatorName = settings_.OperatorName();

    // The transfer and the port test both talk through this one link, which wraps the serial line.
    link_ = std::make_unique<CommandLink>(*deps_.Line);
    transfer_ =
        std::make_unique<ConfigTransfer>(*link_, image_, *deps_.Messages, language_, *deps_.Time);
    portTest_ = std::make_unique<PortTest>(*link_, *deps_.Messages, language_);
    updateCheck_ = std::make_unique<UpdateCheck>(*deps_.Messages);

    // The menu comes first because the task bar and the status panel look up its actions by name.
    BuildMenu();
    BuildTaskBar();

    // The client area: what is known of the limiter on the port, and the name
    // the limiter will keep as "last updated by".
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(12, 8, 12, 8);
    statusPanel_ = new StatusPanel(actions_.value(QStringLiteral("ConnectionPort")), central);
    column->addWidget(statusPanel_);
    column->addSpacing(4);
    operatorLabel_ = new QLabel(central);
    operatorLabel_->setObjectName(QStringLiteral("OperatorLabel"));
    operatorEdit_ = new QLineEdit(central);
    operatorEdit_->setObjectName(QStringLiteral("OperatorName"));
    operatorEdit_->setMaxLength(OperatorNameLength);
    operatorEdit_->setText(image_.OperatorName);
    operatorLabel_->setBuddy(operatorEdit_);
    column->addWidget(operatorLabel_);
    column->addWidget(operatorEdit_);
    setCentralWidget(central);
    // The image follows every keystroke. The setting is written only when editing finishes, and
    // closeEvent catches a name left unfinished.
    connect(operatorEdit_, &QLineEdit::textChanged, this,
            [this](const QString& name) { image_.OperatorName = name; });
    connect(operatorEdit_, &QLineEdit::editingFinished, this,
            [this] { settings_.WriteOperatorName(operatorEdit_->text()); });
    // Starts equal to portName_, so the first ShowStatus does not reset status_.
    statusPort_ = portName_;

    // Status bar: what runs, then "TX" and "RX".
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    bar->setSizeGripEnabled(false);
    const int widths[3] = {535, 30, 30};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The first panel takes what the two lamps leave; they keep room for their text.
        const int textRoom = panels_[i]->fontMetrics().horizontalAdvance(QStringLiteral("RX")) + 14;
        // The first panel stretches from 120 pixels. Each lamp is the larger of 30 pixels and the
        // width of "RX" plus 14, e.g. 32 pixels when "RX" is 18 pixels wide.
        panels_[i]->setMinimumWidth(i == 0 ? 120 : std::max(widths[i], textRoom));
        panels_[i]->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        panels_[i]->setIndent(i == 0 ? 4 : 0);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panels_[i], i == 0 ? 1 : 0);
    }
    setStatusBar(bar);
    timer1_.setInterval(BlinkTickMs);
    connect(&timer1_, &QTimer::timeout, this, &MainWindow::BlinkLineLamps);
    // The link chooses how long TX stays lit; RX always gets 10 ticks.
    connect(link_.get(), &CommandLink::TxBlink, this,
            [this](int ticks) { Blink(txBlink_, ticks); });
    connect(link_.get(), &CommandLink::RxBlink, this, [this] { Blink(rxBlink_, 10); });

    // The tool windows, created once.
    timeSlots_ = new TimeSlotsDialog(image_, language_, this);
    bypass_ = new BypassDialog(image_, language_, this);
    dst_ = new DaylightSavingDialog(image_, language_, this);
    com_ = new PortDialog(portName_, settings_, *portTest_, deps_.Ports, language_, this);
    prog_ = new ProgressWindow(language_, this);
    systemInfo_ = new SystemInfoDialog(image_, language_, this);
    about_ = new AboutDialog(language_, this);
    for (ToolWindow* tool :
         {static_cast<ToolWindow*>(timeSlots_), static_cast<ToolWindow*>(bypass_),
          static_cast<ToolWindow*>(dst_), static_cast<ToolWindow*>(com_),
          static_cast<ToolWindow*>(systemInfo_), static_cast<ToolWindow*>(about_)})
        connect(tool, &ToolWindow::Closed, this, [this] {
            setEnabled(true);
            activateWindow();
            raise();
            ShowStatus(); // the port may have changed
        });
    // The editors' "Write to LMT": they have closed, the configuration goes out.
    for (ToolWindow* editor : {static_cast<ToolWindow*>(timeSlots_),
                               static_cast<ToolWindow*>(bypass_), static_cast<ToolWindow*>(dst_)})
        connect(editor, &ToolWindow::WriteRequested, this,
                [this] { actions_.value(QStringLiteral("ConnectionUpload"))->trigger(); });

    // Transfers: the progress window while they run, the main window disabled.
    connect(transfer_.get(), &ConfigTransfer::ProgressStarted, this, [this](int maximum) {
        // Marks that the port opened, so OnTransferFinished can tell a failed port from a silent
        // limiter.
        transferOpened_ = true;
        ShowStatus(); // a new port: what was known of the old one goes first
        setEnabled(false);
        // The progress window is a child, so it is enabled again after the main window is
        // disabled.
        prog_->setEnabled(true);
        const bool upload = transfer_->CurrentKind() == ConfigTransfer::Kind::Upload;
        prog_->SetTask(language_.Text(upload ? txt::Uploading : txt::Downloading)
                           .arg(transfer_->CurrentPort()));
        prog_->Start(maximum);
    });
    connect(transfer_.get(), &ConfigTransfer::StepChanged, this, &MainWindow::OnTransferStep);
    connect(transfer_.get(), &ConfigTransfer::ProgressAdvanced, prog_, &ProgressWindow::Advance);
    connect(transfer_.get(), &ConfigTransfer::ProgressEnded, prog_, &QWidget::hide);
    connect(transfer_.get(), &ConfigTransfer::Identified, this, [this] {
        // Identified means the limiter answered; status_ takes its identity from the image.
        transferIdentified_ = true;
        status_.Identified(image_.Identity);
    });
    connect(transfer_.get(), &ConfigTransfer::Finished, this, &MainWindow::OnTransferFinished);
    connect(portTest_.get(), &PortTest::Finished, this, &MainWindow::OnPortTested);

    // Comes last, since it retranslates and sizes every window built above.
    AdjustFormLanguage();
}

MainWindow::~MainWindow() {
    // The widgets go in QWidget's destructor, after the members: the operator
    // name's edit then loses its focus, and its handler would write through
    // settings that are already gone.
    disconnect(operatorEdit_, nullptr, this, nullptr);
}

// Each action is owned by the window and registered under its object name, which
// AdjustFormLanguage and BuildTaskBar look up.
QAction* MainWindow::AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    menu->addAction(action);
    actions_.insert(action->objectName(), action);
    return action;
}

void MainWindow::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Creates an untitled menu, top-level or nested, and registers it by name; the titles come
    // from AdjustFormLanguage.
    auto addMenu = [&](QMenu* parentMenu, const char* name) {
        auto* menu = parentMenu ? parentMenu->addMenu(QString()) : bar->addMenu(QString());
        menu->setObjectName(QString::fromLatin1(name));
        menus_.insert(menu->objectName(), menu);
        return menu;
    };
    QMenu* file = addMenu(nullptr, "MenuFile");
    connect(AddAction(file, "FileLoad"), &QAction::triggered, this, &MainWindow::FileLoadClick);
    connect(AddAction(file, "FileSave"), &QAction::triggered, this, &MainWindow::FileSaveClick);
    file->addSeparator();
    connect(AddAction(file, "FileExit"), &QAction::triggered, this, &QWidget::close);

    QMenu* config = addMenu(nullptr, "Config");
    connect(AddAction(config, "ConfigTimeSlots", QKeySequence(Qt::CTRL | Qt::Key_T)),
            &QAction::triggered, this, [this] { OpenTool(timeSlots_); });
    connect(AddAction(config, "ConfigBypass", QKeySequence(Qt::CTRL | Qt::Key_B)),
            &QAction::triggered, this, [this] { OpenTool(bypass_); });
    connect(AddAction(config, "ConfigDST", QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered,
            this, [this] { OpenTool(dst_); });
    connect(AddAction(config, "ConfigSystem", QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, [this] { OpenTool(systemInfo_); });

    QMenu* connection = addMenu(nullptr, "Connection");
    connect(AddAction(connection, "ConnectionPort"), &QAction::triggered, this,
            [this] { OpenTool(com_); });
    // Upload and download use portName_ as it stands when the action is triggered.
    connect(AddAction(connection, "ConnectionUpload", QKeySequence(Qt::CTRL | Qt::Key_U)),
            &QAction::triggered, this, [this] { transfer_->Upload(portName_); });
    connect(AddAction(connection, "ConnectionDownload", QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, [this] { transfer_->Download(portName_); });

    QMenu* options = addMenu(nullptr, "Options");
    QMenu* lang = addMenu(options, "OptionsLang");
    // The language submenu is also kept as an action, so it can be found in actions_ like the
    // rest.
    actions_.insert(QStringLiteral("OptionsLang"), lang->menuAction());
    QAction* en = AddAction(lang, "LangEN");
    QAction* nl = AddAction(lang, "LangNL");
    en->setCheckable(true);
    nl->setCheckable(true);
    // A checkable action toggles itself when clicked. SetLanguage's AdjustFormLanguage then sets
    // both checks from the language, so clicking the current language leaves it checked.
    connect(en, &QAction::triggered, this, [this] { SetLanguage(English); });
    connect(nl, &QAction::triggered, this, [this] { SetLanguage(Dutch); });
    QAction* updates = AddAction(options, "OptionsUpdates");
    connect(updates, &QAction::triggered, this, [this, updates] {
        updates->setEnabled(false); // one question at a time
        // Run's result is not needed: the action stays disabled until Done.
        updateCheck_->Run(settings_.UpdateServer(), language_.Index());
    });
    connect(updateCheck_.get(), &UpdateCheck::Done, updates,
            [updates] { updates->setEnabled(true); });

    // The top menus are kept as actions too, under the same names as in menus_.
    for (const char* name : {"MenuFile", "Config", "Connection", "Options"})
        actions_.insert(QString::fromLatin1(name),
                        menus_.value(QString::fromLatin1(name))->menuAction());
    // About is a bare action on the menu bar, with no menu under it.
    auto* about = new QAction(this);
    about->setObjectName(QStringLiteral("About"));
    bar->addAction(about);
    actions_.insert(about->objectName(), about);
    connect(about, &QAction::triggered, this, [this] { OpenTool(about_); });
}

void MainWindow::BuildTaskBar() {
    // The main tasks as buttons beside the menu: the same actions, so they
    // follow the language and the menu's state.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("TaskBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Each group ends in nullptr, so four slots fit at most three names. A separator goes between
    // groups, not before the first.
    const char* const groups[][4] = {{"ConnectionDownload", "ConnectionUpload", nullptr},
                                     {"ConfigTimeSlots", "ConfigBypass", "ConfigDST", nullptr},
                                     {"ConfigSystem", nullptr}};
    bool first = true;
    for (const auto& group : groups) {
        if (!first)
            bar->addSeparator();
        first = false;
        for (const char* const* name = group; *name; ++name) {
            QAction* action = actions_.value(QString::fromLatin1(*name));
            bar->addAction(action);
            // The button made for the action gets a name of its own, such as ConfigBypassButton.
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                button->setObjectName(QString::fromLatin1(*name) + QStringLiteral("Button"));
                button->setAutoRaise(false); // a button that looks like one
            }
        }
    }
    addToolBar(Qt::TopToolBarArea, bar);
}

void MainWindow::AdjustFormLanguage() {
    setWindowTitle(language_.Text(txt::MainCaption));
    for (const MenuText& m : MenuTexts) {
        const QString name = QString::fromLatin1(m.name);
        const QString text = language_.Text(*m.text);
        if (QMenu* menu = menus_.value(name))
            menu->setTitle(text);
        else if (QAction* action = actions_.value(name))
            action->setText(text);
    }
    // LangNL is checked for any language other than English.
    actions_.value(QStringLiteral("LangEN"))->setChecked(language_.Index() == English);
    actions_.value(QStringLiteral("LangNL"))->setChecked(language_.Index() != English);
    operatorLabel_->setText(language_.Text(txt::OperatorName));
    statusPanel_->Retranslate(language_);
    ShowStatus();
    timeSlots_->Retranslate();
    bypass_->Retranslate();
    dst_->Retranslate();
    com_->Retranslate();
    prog_->Retranslate();
    systemInfo_->Retranslate();
    about_->Retranslate();
    // A fixed window that holds its texts in either language.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The limits are lifted first so that sizeHint is measured freely; the width is then at least
    // ClientWidth, so a hint 560 wide gives 592.
    const QSize room = sizeHint();
    setFixedSize(std::max(room.width(), ClientWidth), room.height());
}

void MainWindow::showEvent(QShowEvent* event) {
    // The texts and the size are set again each time the window is shown.
    AdjustFormLanguage();
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The name may still be in the edit without Enter or a change of focus.
    if (operatorEdit_->text() != settings_.OperatorName())
        settings_.WriteOperatorName(operatorEdit_->text());
    QMainWindow::closeEvent(event);
}

void MainWindow::OpenTool(ToolWindow* tool) {
    // The main window stays disabled until the tool's Closed signal.
    setEnabled(false);
    tool->setEnabled(true); // a child window; the main window's state does not pass to it
    tool->show();
    tool->raise();
    tool->activateWindow();
}

void MainWindow::FileLoadClick() {
    const QString path =
        deps_.ChooseLoadFile ? deps_.ChooseLoadFile() : QFileDialog::getOpenFileName(this);
    if (path.isEmpty())
        return;
    // A file that cannot be opened changes nothing; one that holds values out
    // of range changes nothing either, and says which.
    if (!QFileInfo(path).isReadable())
        return;
    QString error;
    if (!LoadConfigFile(path, image_, TodayUtc(*deps_.Time), &error))
        deps_.Messages->Error(QStringLiteral("Error"), language_.Text(txt::InvalidConfiguration) +
                                                           QStringLiteral(": ") + error);
}

void MainWindow::FileSaveClick() {
    QString path;
    if (deps_.ChooseSaveFile) {
        path = deps_.ChooseSaveFile();
    } else {
        // The standard save dialog adds .lmt when no suffix is typed.
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("lmt"));
        dialog.setNameFilter(QStringLiteral("LMT Config file (*.LMT *.lmt)"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveConfigFile(path, image_, &error))
        deps_.Messages->Error(QStringLiteral("Error"), language_.Text(txt::SaveFailed) + error);
}

// Idle gives an empty string.
QString MainWindow::StepText(ConfigTransfer::Step step) const {
    switch (step) {
    case ConfigTransfer::Step::Identify:
        return language_.Text(txt::StepIdentify);
    case ConfigTransfer::Step::ReadTable:
        return language_.Text(txt::StepReadTable);
    case ConfigTransfer::Step::ReadDate:
        return language_.Text(txt::StepReadDate);
    case ConfigTransfer::Step::SendTable:
        return language_.Text(txt::StepSendTable);
    case ConfigTransfer::Step::TableAck:
        return language_.Text(txt::StepTableAck);
    case ConfigTransfer::Step::DateAck:
        return language_.Text(txt::StepDateAck);
    case ConfigTransfer::Step::Idle:
        break;
    }
    return {};
}

void MainWindow::OnTransferStep(ConfigTransfer::Step step) {
    const QString text = StepText(step);
    // The progress window gets the text with an ellipsis; the status bar's first panel gets it
    // without.
    prog_->SetStep(text + QStringLiteral("\u2026"));
    panels_[0]->setText(text);
}

// ShowStatus runs first so that a port change resets status_ before the new contact is recorded.
// Reach follows the two flags: no open port gives PortFailed, an open port without identification
// gives NoAnswer, and an identified limiter gives Answered. The result is stored for the kind just
// run, the flags are cleared for the next transfer, and the window is enabled again.
void MainWindow::OnTransferFinished(bool ok) {
    const QDateTime now = deps_.Time->Now();
    ShowStatus(); // a new port: what was known of the old one goes
    if (!transferOpened_)
        status_.Reach = LimiterStatus::Contact::PortFailed;
    else if (transferIdentified_)
        status_.Reach = LimiterStatus::Contact::Answered;
    else
        status_.Reach = LimiterStatus::Contact::NoAnswer;
    status_.ReachTime = now;
    const auto result = ok ? LimiterStatus::Result::Done : LimiterStatus::Result::Failed;
    if (transfer_->CurrentKind() == ConfigTransfer::Kind::Upload) {
        status_.Upload = result;
        status_.UploadTime = now;
    } else {
        status_.Download = result;
        status_.DownloadTime = now;
    }
    transferOpened_ = false;
    transferIdentified_ = false;
    panels_[0]->clear();
    setEnabled(true);
    activateWindow();
    raise();
    ShowStatus();
}

void MainWindow::OnPortTested(bool found) {
    ShowStatus(); // the test may have chosen another port
    // Found means Answered. Otherwise, a port that failed to open gives PortFailed, and anything
    // else gives NoAnswer.
    status_.Reach = found                         ? LimiterStatus::Contact::Answered
                    : portTest_->LastOpenFailed() ? LimiterStatus::Contact::PortFailed
                                                  : LimiterStatus::Contact::NoAnswer;
    status_.ReachTime = deps_.Time->Now();
    ShowStatus();
}

void MainWindow::ShowStatus() {
    if (portName_ != statusPort_) {
        // Another port: whether and what answers there is not known yet.
        statusPort_ = portName_;
        // Only contact, model and firmware are forgotten; the upload and download results stay.
        status_.Reach = LimiterStatus::Contact::NotAsked;
        status_.ReachTime = {};
        status_.Model.clear();
        status_.Firmware.clear();
    }
    statusPanel_->Show(DescribeStatus(status_, portName_, language_,
                                      LocaleForLanguage(language_.Index(), deps_.Locale)));
}

void MainWindow::SetLanguage(int index) {
    // The language is applied to all windows before it is saved.
    language_.Set(index);
    AdjustFormLanguage();
    settings_.WriteLanguage(index);
}

void MainWindow::Blink(int& counter, int ticks) {
    // A new blink replaces what is left of the counter. A timer already running keeps its pace;
    // otherwise the lamp lights at once and the timer starts.
    counter = ticks;
    if (!timer1_.isActive()) {
        BlinkLineLamps();
        timer1_.start();
    }
}

void MainWindow::BlinkLineLamps() {
    // Each tick shows a lamp while its counter is above zero, then counts the counter down. The
    // timer stops only on a tick where both counters are zero and both lamps are already blank. So
    // a blink of 10 lights its lamp for 10 calls, about ten 15 ms ticks, and the next tick clears
    // it and stops the timer.
    panels_[1]->setText(txBlink_ > 0 ? QStringLiteral("TX") : QString());
    panels_[2]->setText(rxBlink_ > 0 ? QStringLiteral("RX") : QString());
    if (txBlink_ > 0)
        --txBlink_;
    if (rxBlink_ > 0)
        --rxBlink_;
    if (txBlink_ == 0 && rxBlink_ == 0 && panels_[1]->text().isEmpty() &&
        panels_[2]->text().isEmpty())
        timer1_.stop();
}

} // namespace lmt::config
