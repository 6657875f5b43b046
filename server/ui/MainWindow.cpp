/*
 * Builds the fixed-size main window from a bold banner, three group boxes and IndicatorLamp
 * widgets, and a context menu whose named actions are kept in MainMenu. Each setter only writes
 * text or state into a widget. The window's own input leaves as signals, KeyTyped for typed text
 * and Clicked for a left press, and the guard set with SetCloseGuard decides each close. The
 * banner and link-status widths are reserved from their widest texts up front, so under
 * SetFixedSize a changed text never resizes the window.
 */
#include "MainWindow.h"

#include <ui/AppIcons.h>
#include <ui/IndicatorLamp.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace lmt::server {

namespace {

// Widest link-status text the window is laid out for; longer port names are
// shortened with an ellipsis (the full text is the label's tool tip).
const QString kWidestLinkText = QStringLiteral("Locating bootloader:/dev/ttyUSB10");

// Each transmit and receive pair shares a colour: green for plain traffic, blue for
// acknowledgements and amber for negative ones. Faults fall through to red, as does LampCount,
// which is a count rather than a lamp.
QColor LampColor(TrafficIndicators::Lamp lamp) {
    switch (lamp) {
    case TrafficIndicators::TX:
    case TrafficIndicators::RX:
        return QColor(0x2e, 0xcc, 0x40);
    case TrafficIndicators::TXACK:
    case TrafficIndicators::RXACK:
        return QColor(0x1e, 0x90, 0xff);
    case TrafficIndicators::TXNACK:
    case TrafficIndicators::RXNACK:
        return QColor(0xff, 0xb0, 0x00);
    case TrafficIndicators::TXFault:
    case TrafficIndicators::RXFault:
    case TrafficIndicators::LampCount:
        break;
    }
    return QColor(0xe0, 0x20, 0x20);
}

// Adds one entry, owned by the menu, and returns it so BuildMenu can store it in MainMenu.
QAction* AddAction(QMenu* menu, const QString& text, const char* name, bool checkable = false) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    return a;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QLatin1String(Caption));
    setWindowIcon(ApplicationIcon());
    // StrongFocus lets the window take keyboard focus, so keyPressEvent sees typed keys.
    setFocusPolicy(Qt::StrongFocus);
    // With CustomContextMenu a right click emits customContextMenuRequested, which is connected at
    // the end of the constructor.
    setContextMenuPolicy(Qt::CustomContextMenu);

    banner_ = new QLabel(QLatin1String(BannerText), this);
    banner_->setObjectName(QStringLiteral("Banner"));
    banner_->setAlignment(Qt::AlignCenter);
    QFont bannerFont = banner_->font();
    bannerFont.setBold(true);
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.3);
    banner_->setFont(bannerFont);
    // Room for the wider of the two texts, so the window never changes size.
    const QFontMetrics bfm(bannerFont);
    banner_->setMinimumWidth(std::max(bfm.horizontalAdvance(QLatin1String(BannerText)),
                                      bfm.horizontalAdvance(QStringLiteral("Service mode"))) +
                             8);

    auto* serverGroup = new QGroupBox(QStringLiteral("Server status"), this);
    serverGroup->setObjectName(QStringLiteral("ServerStatusGroup"));
    auto* serverGrid = new QGridLayout(serverGroup);
    serverStatus_ = new QLabel(QStringLiteral("Offline"), serverGroup);
    serverStatus_->setObjectName(QStringLiteral("ServerStatus"));
    clients_ = new QLabel(QStringLiteral("0"), serverGroup);
    clients_->setObjectName(QStringLiteral("NumberOfClients"));
    serverGrid->addWidget(new QLabel(QStringLiteral("Server status:"), serverGroup), 0, 0);
    serverGrid->addWidget(serverStatus_, 0, 1);
    serverGrid->addWidget(new QLabel(QStringLiteral("Connected clients:"), serverGroup), 1, 0);
    serverGrid->addWidget(clients_, 1, 1);
    auditStatus_ = new QLabel(QStringLiteral("Not recording"), serverGroup);
    auditStatus_->setObjectName(QStringLiteral("AuditStatus"));
    serverGrid->addWidget(new QLabel(QStringLiteral("Audit:"), serverGroup), 2, 0);
    serverGrid->addWidget(auditStatus_, 2, 1);
    // Column 1 takes the spare width, so the captions in column 0 keep their natural width.
    serverGrid->setColumnStretch(1, 1);

    auto* linkGroup = new QGroupBox(QStringLiteral("LMT9 status"), this);
    linkGroup->setObjectName(QStringLiteral("LinkStatusGroup"));
    auto* linkLayout = new QVBoxLayout(linkGroup);
    linkStatus_ = new QLabel(linkGroup);
    linkStatus_->setObjectName(QStringLiteral("LinkStatus"));
    // SetLinkStatus elides to exactly this minimum width, so the widest expected text plus 4
    // pixels fits without an ellipsis.
    linkStatus_->setMinimumWidth(linkStatus_->fontMetrics().horizontalAdvance(kWidestLinkText) + 4);
    linkLayout->addWidget(linkStatus_);

    auto* commGroup = new QGroupBox(QStringLiteral("Communication"), this);
    commGroup->setObjectName(QStringLiteral("CommunicationGroup"));
    auto* commGrid = new QGridLayout(commGroup);
    // Transmit side left, receive side right.
    const TrafficIndicators::Lamp order[4][2] = {
        {TrafficIndicators::TX, TrafficIndicators::RX},
        {TrafficIndicators::TXACK, TrafficIndicators::RXACK},
        {TrafficIndicators::TXNACK, TrafficIndicators::RXNACK},
        {TrafficIndicators::TXFault, TrafficIndicators::RXFault}};
    // lamps_ is indexed by the Lamp value, not by grid position, so SetLamp and Lamp find each
    // widget by its enum.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 2; ++col) {
            const auto lamp = order[row][col];
            lamps_[lamp] = new IndicatorLamp(QLatin1String(TrafficIndicators::Name(lamp)),
                                             LampColor(lamp), commGroup);
            commGrid->addWidget(lamps_[lamp], row, col);
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner_);
    layout->addWidget(serverGroup);
    layout->addWidget(linkGroup);
    layout->addWidget(commGroup);
    // The window is fixed at its size hint, so the reserved minimum widths decide its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    BuildMenu();
    // The position arrives in widget coordinates, and PopupMenu takes global ones, the form the
    // tray passes as well.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu(mapToGlobal(pos)); });
}

void MainWindow::BuildMenu() {
    MainMenu& m = menu_;
    // The menu is a child of the window and is deleted with it; each action added to a menu is
    // owned by that menu.
    m.menu = new QMenu(this);
    m.menu->setObjectName(QStringLiteral("MainMenu"));
    m.showNetworkMonitor =
        AddAction(m.menu, QStringLiteral("Show network monitor"), "ShowNetworkMonitor", true);
    m.showCommunicationsMonitor = AddAction(m.menu, QStringLiteral("Show communications monitor"),
                                            "ShowCommunicationsMonitor", true);
    m.menu->addSeparator();
    QMenu* settings = m.menu->addMenu(QStringLiteral("Server settings"));
    settings->setObjectName(QStringLiteral("ServerSettings"));
    m.setPasswords = AddAction(settings, QStringLiteral("Set passwords"), "SetPasswords");
    m.bindServer = AddAction(settings, QStringLiteral("Bind server to IP-addresses"), "BindServer");
    QMenu* options = m.menu->addMenu(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("Options"));
    m.logToSyslog = AddAction(options, QStringLiteral("Log to syslog server"), "LogToSyslog");
    m.whatIsMyIp = AddAction(options, QStringLiteral("What is my IP address"), "WhatIsMyIP");
    m.showAudit = AddAction(options, QStringLiteral("Audit"), "ShowAudit");
    QMenu* updates = m.menu->addMenu(QStringLiteral("Updates"));
    updates->setObjectName(QStringLiteral("Updates"));
    m.enableAutoUpdate =
        AddAction(updates, QStringLiteral("Enable auto update"), "EnableAutoUpdate", true);
    m.checkForUpdates =
        AddAction(updates, QStringLiteral("Check for updates now"), "CheckForUpdatesNow");
    m.showUpdateInformation =
        AddAction(updates, QStringLiteral("Show update information"), "ShowUpdateInformation");
    m.downloadNewUpdates =
        AddAction(updates, QStringLiteral("Download new updates"), "DownloadNewUpdates");
    m.updatesUpdateFirmware =
        AddAction(updates, QStringLiteral("Update firmware"), "UpdatesUpdateFirmware");
    m.menu->addSeparator();
    m.sendToTray = AddAction(m.menu, QStringLiteral("Send to tray"), "SendToTray");
    m.about = AddAction(m.menu, QStringLiteral("About"), "About");
    // addMenu returns the submenu, and its menuAction is the entry in the main menu, which is
    // hidden below.
    m.service = m.menu->addMenu(QStringLiteral("Service"));
    m.service->setObjectName(QStringLiteral("Service"));
    m.eraseSerial = AddAction(m.service, QStringLiteral("Erase serial"), "EraseSerial");
    m.getNewSerial = AddAction(m.service, QStringLiteral("Get new serial"), "GetNewSerial");
    m.serviceUpdateFirmware =
        AddAction(m.service, QStringLiteral("Update firmware"), "ServiceUpdateFirmware");
    m.service->menuAction()->setVisible(false);

    // Until the update service is wired to them (and, for the last three,
    // until it finds an update) the entries cannot be chosen.
    for (QAction* a : {m.whatIsMyIp, m.enableAutoUpdate, m.checkForUpdates, m.showUpdateInformation,
                       m.downloadNewUpdates, m.updatesUpdateFirmware, m.getNewSerial})
        a->setEnabled(false);
}

// popup returns at once, unlike exec, so the caller is not blocked while the menu is open.
void MainWindow::PopupMenu(const QPoint& globalPos) {
    menu_.menu->popup(globalPos);
}

void MainWindow::SetBanner(const QString& text) {
    banner_->setText(text);
}
QString MainWindow::Banner() const {
    return banner_->text();
}

void MainWindow::SetServerStatus(const QString& status) {
    serverStatus_->setText(status);
}

void MainWindow::SetClients(int count) {
    clients_->setText(QString::number(count));
}

void MainWindow::SetAuditStatus(const QString& text, bool problem) {
    // The full text (a path, an error) in the tip: the window keeps its size.
    auditStatus_->setText(problem ? QStringLiteral("NOT RECORDING") : QStringLiteral("Recording"));
    // An empty style sheet removes the red bold again once the problem is gone.
    auditStatus_->setStyleSheet(problem ? QStringLiteral("color: #d01010; font-weight: bold")
                                        : QString());
    auditStatus_->setToolTip(text);
}

void MainWindow::SetLinkStatus(const QString& text) {
    // linkText_ keeps the full text, while the label may show a shortened form.
    linkText_ = text;
    const QFontMetrics fm(linkStatus_->font());
    // ElideMiddle keeps the start of the text and the end of the port name; a text no wider than
    // the reserved width is shown unchanged.
    linkStatus_->setText(fm.elidedText(text, Qt::ElideMiddle, linkStatus_->minimumWidth()));
    linkStatus_->setToolTip(text);
}

void MainWindow::SetLamp(TrafficIndicators::Lamp lamp, bool lit) {
    // Values outside 0..LampCount-1 are ignored.
    if (lamp >= 0 && lamp < TrafficIndicators::LampCount)
        lamps_[lamp]->SetLit(lit);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Keys with no text, such as arrows or modifiers, emit nothing; every key still reaches the
    // base class.
    if (!event->text().isEmpty())
        Q_EMIT KeyTyped(event->text());
    QWidget::keyPressEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Only the left button emits; a right press is left to the context-menu signal.
    if (event->button() == Qt::LeftButton)
        Q_EMIT Clicked();
    QWidget::mousePressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With no guard set every close is accepted; a guard that returns false keeps the window open.
    if (closeGuard_ && !closeGuard_()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace lmt::server
