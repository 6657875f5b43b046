#pragma once

#include "CodeWordMatcher.h"
#include <ui/ServiceCode.h>

#include <QObject>
#include <QTimer>

namespace lmt {
struct LimiterMessage;
class Prompts;
} // namespace lmt

namespace lmt::server {

class MainWindow;
class Server;

// The caption of the main window in service mode.
QString ServiceCaption(int txCount, int rxCount);

// The hidden service mode of the main window: the code word typed on it
// switches it on for the rest of the run. Then the "Service" menu shows, the
// banner alternates with "Service mode", the caption counts read answers of
// the limiter ("TX: n") and read requests of the clients ("RX: m") until the
// window is clicked, and serial numbers the server reads are shown in a box.
class ServiceMode : public QObject {
    Q_OBJECT
public:
    static constexpr int ServiceBannerMs = 900;
    static constexpr int NormalBannerMs = 1000;

    ServiceMode(Server& server, MainWindow& window, Prompts& prompts, QString codeWord,
                QObject* parent = nullptr);

    bool Active() const { return active_; }
    void Enter();
    int TxCount() const { return tx_; }
    int RxCount() const { return rx_; }

Q_SIGNALS:
    void Entered();
    void BannerChanged(const QString& text);
    // A serial number was shown in its box.
    void SerialNumberShown(quint32 number);

private:
    void OnKeys(const QString& text);
    void OnFrame(const LimiterMessage& message);
    void OnClientMessage(const LimiterMessage& message);
    void OnBannerTick();
    void ShowSerialNumber(quint32 number);
    void EraseSerial();
    void UpdateCaption();

    Server& server_;
    MainWindow& window_;
    Prompts& prompts_;
    CodeWordMatcher matcher_;
    QTimer banner_;
    bool active_ = false;
    bool serviceBanner_ = false;
    int tx_ = 0;
    int rx_ = 0;
};

} // namespace lmt::server
