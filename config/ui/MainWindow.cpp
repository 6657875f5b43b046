#include <ui/MainWindow.h>

#include <ui/AboutDialog.h>
#include <ui/BypassDialog.h>
#include <ui/DaylightSavingDialog.h>
#include <ui/PortDialog.h>
#include <ui/ProgressWindow.h>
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
#include <QVBoxLayout>

#include <algorithm>

namespace lmt::config {

namespace {

// The indicators count down in ticks of the platform's usual timer
// resolution, so a blink of 10 ticks stays visible; the timer runs only while
// one is lit.
constexpr int BlinkTickMs = 15;
constexpr int ClientWidth = 592;
constexpr int ClientHeight = 112;

struct MenuText {
    const char* name;
    const LanguageEntry* text;
};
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

MainWindow::MainWindow(MainWindowDeps deps)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      deps_(std::move(deps)), settings_(deps_.SettingsPath) {
    setObjectName(QStringLiteral("TMainForm"));

    // Start-up: the settings, the language, the port, then the image's defaults.
    language_.Set(settings_.StartUpLanguage(deps_.Locale));
    portName_ = settings_.Port();
    ResetToDefaults(image_, TodayUtc(*deps_.Time), language_.Text(txt::DefaultSettings));
    image_.OperatorName = settings_.OperatorName();

    link_ = std::make_unique<CommandLink>(*deps_.Line);
    transfer_ =
        std::make_unique<ConfigTransfer>(*link_, image_, *deps_.Messages, language_, *deps_.Time);
    portTest_ = std::make_unique<PortTest>(*link_, *deps_.Messages, language_);
    updateCheck_ = std::make_unique<UpdateCheck>(*deps_.Messages);

    BuildMenu();

    // The client area: the name the limiter will keep as "last updated by".
    auto* central = new QWidget(this);
    auto* row = new QVBoxLayout(central);
    row->setContentsMargins(12, 8, 12, 8);
    row->addStretch(1);
    operatorLabel_ = new QLabel(central);
    operatorLabel_->setObjectName(QStringLiteral("OperatorLabel"));
    operatorEdit_ = new QLineEdit(central);
    operatorEdit_->setObjectName(QStringLiteral("OperatorName"));
    operatorEdit_->setMaxLength(OperatorNameLength);
    operatorEdit_->setText(image_.OperatorName);
    operatorLabel_->setBuddy(operatorEdit_);
    row->addWidget(operatorLabel_);
    row->addWidget(operatorEdit_);
    row->addStretch(1);
    setCentralWidget(central);
    connect(operatorEdit_, &QLineEdit::textChanged, this,
            [this](const QString& name) { image_.OperatorName = name; });
    connect(operatorEdit_, &QLineEdit::editingFinished, this,
            [this] { settings_.WriteOperatorName(operatorEdit_->text()); });

    // Status bar: an empty panel, then "TX" and "RX".
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    bar->setSizeGripEnabled(false);
    const int widths[3] = {535, 30, 30};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The first panel takes what the two lamps leave; they keep room for their text.
        const int textRoom = panels_[i]->fontMetrics().horizontalAdvance(QStringLiteral("RX")) + 14;
        panels_[i]->setMinimumWidth(i == 0 ? 120 : std::max(widths[i], textRoom));
        panels_[i]->setAlignment(Qt::AlignCenter);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panels_[i], i == 0 ? 1 : 0);
    }
    setStatusBar(bar);
    timer1_.setInterval(BlinkTickMs);
    connect(&timer1_, &QTimer::timeout, this, &MainWindow::Timer1Timer);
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
        });

    // Transfers: the progress window while they run, the main window disabled.
    connect(transfer_.get(), &ConfigTransfer::ProgressStarted, this, [this](int maximum) {
        setEnabled(false);
        prog_->setEnabled(true);
        prog_->Start(maximum);
    });
    connect(transfer_.get(), &ConfigTransfer::ProgressAdvanced, prog_, &ProgressWindow::Advance);
    connect(transfer_.get(), &ConfigTransfer::ProgressEnded, prog_, &QWidget::hide);
    connect(transfer_.get(), &ConfigTransfer::Finished, this, [this] {
        setEnabled(true);
        activateWindow();
        raise();
    });

    AdjustFormLanguage();
    setFixedSize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
}

MainWindow::~MainWindow() = default;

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
    connect(AddAction(connection, "ConnectionUpload", QKeySequence(Qt::CTRL | Qt::Key_U)),
            &QAction::triggered, this, [this] { transfer_->Upload(portName_); });
    connect(AddAction(connection, "ConnectionDownload", QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, [this] { transfer_->Download(portName_); });

    QMenu* options = addMenu(nullptr, "Options");
    QMenu* lang = addMenu(options, "OptionsLang");
    actions_.insert(QStringLiteral("OptionsLang"), lang->menuAction());
    QAction* en = AddAction(lang, "LangEN");
    QAction* nl = AddAction(lang, "LangNL");
    en->setCheckable(true);
    nl->setCheckable(true);
    connect(en, &QAction::triggered, this, [this] { SetLanguage(English); });
    connect(nl, &QAction::triggered, this, [this] { SetLanguage(Dutch); });
    QAction* updates = AddAction(options, "OptionsUpdates");
    connect(updates, &QAction::triggered, this, [this, updates] {
        updates->setEnabled(false); // one question at a time
        updateCheck_->Run(settings_.UpdateServer(), language_.Index());
    });
    connect(updateCheck_.get(), &UpdateCheck::Done, updates,
            [updates] { updates->setEnabled(true); });

    for (const char* name : {"MenuFile", "Config", "Connection", "Options"})
        actions_.insert(QString::fromLatin1(name),
                        menus_.value(QString::fromLatin1(name))->menuAction());
    auto* about = new QAction(this);
    about->setObjectName(QStringLiteral("About"));
    bar->addAction(about);
    actions_.insert(about->objectName(), about);
    connect(about, &QAction::triggered, this, [this] { OpenTool(about_); });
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
    actions_.value(QStringLiteral("LangEN"))->setChecked(language_.Index() == English);
    actions_.value(QStringLiteral("LangNL"))->setChecked(language_.Index() != English);
    operatorLabel_->setText(language_.Text(txt::OperatorName));
    timeSlots_->Retranslate();
    bypass_->Retranslate();
    dst_->Retranslate();
    com_->Retranslate();
    prog_->Retranslate();
    systemInfo_->Retranslate();
    about_->Retranslate();
}

void MainWindow::showEvent(QShowEvent* event) {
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

void MainWindow::SetLanguage(int index) {
    language_.Set(index);
    AdjustFormLanguage();
    settings_.WriteLanguage(index);
}

void MainWindow::Blink(int& counter, int ticks) {
    counter = ticks;
    if (!timer1_.isActive()) {
        Timer1Timer();
        timer1_.start();
    }
}

void MainWindow::Timer1Timer() {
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
