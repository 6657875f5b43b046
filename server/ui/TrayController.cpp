/*
 * Drives the tray icon and the single menu entry that toggles between "Send to tray" and "Show
 * program". SendToTray shows the icon and runs the hide callback; ShowProgram runs the show
 * callback and hides the icon. SetClients updates the tool tip and starts or stops a 700 ms timer
 * whose ticks flip phase_. The icon follows the phase only while in the tray, yet BlinkToggled
 * fires on every tick.
 */
#include "TrayController.h"

#include <ui/AppIcons.h>

#include <QAction>
#include <QMenu>

namespace lmt::server {

namespace {
const QString kSendToTray = QStringLiteral("Send to tray");
const QString kShowProgram = QStringLiteral("Show program");
const QString kTip = QStringLiteral("LMT9 Communication server");
} // namespace

// For example, 0 or a negative count gives the bare tip, 1 adds "; 1 client active", and 3 adds ";
// 3 clients active".
QString TrayTip(int clients) {
    if (clients <= 0)
        return kTip;
    if (clients == 1)
        return kTip + QStringLiteral("; 1 client active");
    return kTip + QStringLiteral("; %1 clients active").arg(clients);
}

TrayController::TrayController(QAction* action, QMenu* menu, std::function<void()> hideWindows,
                               std::function<void()> showWindows, QObject* parent)
    : QObject(parent), action_(action), hideWindows_(std::move(hideWindows)),
      showWindows_(std::move(showWindows)), appIcon_(ApplicationIcon()), blinkIcon_(BlinkIcon()) {
    icon_.setIcon(appIcon_);
    icon_.setToolTip(TrayTip(0));
    // The right button opens the main menu at the mouse.
    icon_.setContextMenu(menu);
    blink_.setInterval(BlinkMs);
    connect(&blink_, &QTimer::timeout, this, &TrayController::OnBlink);
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayController::OnActivated);
    connect(action_, &QAction::triggered, this, [this] {
        if (inTray_)
            ShowProgram();
        else
            SendToTray();
    });
}

// Hidden on destruction so the icon does not stay in the notification area.
TrayController::~TrayController() {
    icon_.hide();
}

void TrayController::SendToTray() {
    if (inTray_)
        return;
    // OnBlink leaves the icon alone outside the tray, so the current phase is applied here before
    // showing.
    icon_.setIcon(phase_ ? blinkIcon_ : appIcon_);
    icon_.setToolTip(TrayTip(clients_));
    icon_.show();
    hideWindows_();
    inTray_ = true;
    action_->setText(kShowProgram);
}

void TrayController::ShowProgram() {
    if (!inTray_)
        return;
    // The flag is cleared before the windows come back; the icon is hidden last.
    inTray_ = false;
    action_->setText(kSendToTray);
    showWindows_();
    icon_.hide();
}

void TrayController::Remove() {
    icon_.hide();
}

void TrayController::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // Only a left click or a double click restores the windows; the right button opens the context
    // menu instead.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        ShowProgram();
}

void TrayController::SetClients(int count) {
    clients_ = count;
    icon_.setToolTip(TrayTip(count));
    // Started only if idle, so repeated positive counts do not restart the 700 ms period.
    if (count > 0 && !blink_.isActive()) {
        blink_.start();
    } else if (count <= 0) {
        blink_.stop();
        // On stop the icon returns to the program's icon, and listeners hear the phase go back to
        // false.
        if (phase_) {
            phase_ = false;
            icon_.setIcon(appIcon_);
            Q_EMIT BlinkToggled(phase_);
        }
    }
}

void TrayController::OnBlink() {
    phase_ = !phase_;
    // The icon is only seen while the program is in the tray.
    if (inTray_)
        icon_.setIcon(phase_ ? blinkIcon_ : appIcon_);
    Q_EMIT BlinkToggled(phase_);
}

} // namespace lmt::server
