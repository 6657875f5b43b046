/*
 * Watches the main window's typed text for the code word and, once it matches, keeps the server in
 * service mode for the rest of the run. The constructor wires key, click, limiter-frame,
 * client-message, serial-number and menu signals. OnFrame and OnClientMessage count even before
 * entry, but UpdateCaption writes the caption only while active_ is set. Enter switches the
 * server, shows the Service menu, requests the serial number when possible and starts the
 * alternating banner.
 */
#include "ServiceMode.h"

#include "Commands.h"
#include "Prompts.h"
#include <core/ClientHub.h>
#include <core/SerialNumberService.h>
#include <core/Server.h>
#include <ui/MainWindow.h>

#include <QAction>
#include <QMenu>

namespace lmt::server {

QString ServiceCaption(int txCount, int rxCount) {
    return QStringLiteral("TX: %1; RX: %2").arg(txCount).arg(rxCount);
}

ServiceMode::ServiceMode(Server& server, MainWindow& window, Prompts& prompts, QString codeWord,
                         QObject* parent)
    : QObject(parent), server_(server), window_(window), prompts_(prompts),
      matcher_(UsableServiceCode(codeWord)) {
    // Single-shot because each tick restarts the timer with the interval of the text it just
    // showed: 900 ms for the service text, 1000 ms for the normal one.
    banner_.setSingleShot(true);
    connect(&banner_, &QTimer::timeout, this, &ServiceMode::OnBannerTick);
    connect(&window_, &MainWindow::KeyTyped, this, &ServiceMode::OnKeys);
    // A click zeroes both counters, so the caption starts again from "TX: 0; RX: 0".
    connect(&window_, &MainWindow::Clicked, this, [this] {
        tx_ = rx_ = 0;
        UpdateCaption();
    });
    SerialEngine& engine = server_.Engine();
    connect(&engine, &SerialEngine::FrameDispatched, this, &ServiceMode::OnFrame);
    connect(&server_.Clients(), &ClientHub::ClientMessageQueued, this,
            [this](ClientId, const LimiterMessage& m) { OnClientMessage(m); });
    // The box waits until the engine has finished the frame it is handling.
    connect(&server_.SerialNumbers(), &SerialNumberService::SerialNumberRead, this,
            &ServiceMode::ShowSerialNumber, Qt::QueuedConnection);
    connect(window_.Menu().eraseSerial, &QAction::triggered, this, &ServiceMode::EraseSerial);
}

void ServiceMode::OnKeys(const QString& text) {
    // Once active, typed text is no longer fed to the matcher.
    if (active_)
        return;
    for (QChar c : text) {
        if (matcher_.Feed(c)) {
            Enter();
            // Stops at the match; the rest of the typed text is ignored.
            return;
        }
    }
}

void ServiceMode::Enter() {
    if (active_)
        return;
    active_ = true;
    server_.SetServiceMode(true);
    window_.Menu().service->menuAction()->setVisible(true);
    SerialEngine& engine = server_.Engine();
    SerialNumberService& serials = server_.SerialNumbers();
    // Requests only while the limiter is connected and no request is already running.
    if (engine.State() == LinkState::ConnectedToLimiter && !serials.RequestRunning())
        serials.Request();
    UpdateCaption();
    // Cleared so that OnBannerTick flips it to true: the banner starts with the service text.
    serviceBanner_ = false;
    OnBannerTick();
    Q_EMIT Entered();
}

void ServiceMode::OnBannerTick() {
    serviceBanner_ = !serviceBanner_;
    const QString text =
        serviceBanner_ ? QStringLiteral("Service mode") : QLatin1String(MainWindow::BannerText);
    window_.SetBanner(text);
    banner_.start(serviceBanner_ ? ServiceBannerMs : NormalBannerMs);
    Q_EMIT BannerChanged(text);
}

void ServiceMode::OnFrame(const LimiterMessage& message) {
    // Read answers that arrive while the main window is hidden are not counted.
    if (message.Command() != Cmd::ReadAnswer || !window_.isVisible())
        return;
    ++tx_;
    UpdateCaption();
}

void ServiceMode::OnClientMessage(const LimiterMessage& message) {
    if (message.Command() != Cmd::Read)
        return;
    ++rx_;
    UpdateCaption();
}

void ServiceMode::UpdateCaption() {
    if (active_)
        window_.setWindowTitle(ServiceCaption(tx_, rx_));
}

void ServiceMode::ShowSerialNumber(quint32 number) {
    // The number arrives through a queued connection; outside service mode it is dropped.
    if (!active_)
        return;
    prompts_.Info(QStringLiteral("Serial number info"),
                  QStringLiteral("Serial number: ") + QString::number(number));
    Q_EMIT SerialNumberShown(number);
}

void ServiceMode::EraseSerial() {
    if (active_)
        server_.SerialNumbers().Erase();
}

} // namespace lmt::server
