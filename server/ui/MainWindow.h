#pragma once

#include <core/TrafficIndicators.h>

#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;

namespace lmt::server {

class IndicatorLamp;

// The entries of the main window's context menu. Each carries an objectName
// so tests and scripts find it.
struct MainMenu {
    QMenu* menu = nullptr;
    QAction* showNetworkMonitor = nullptr;        // check
    QAction* showCommunicationsMonitor = nullptr; // check
    QAction* setPasswords = nullptr;
    QAction* bindServer = nullptr;
    QAction* logToSyslog = nullptr;
    QAction* whatIsMyIp = nullptr;
    QAction* showAudit = nullptr;
    QAction* enableAutoUpdate = nullptr; // check
    QAction* checkForUpdates = nullptr;
    QAction* showUpdateInformation = nullptr;
    QAction* downloadNewUpdates = nullptr;
    QAction* updatesUpdateFirmware = nullptr;
    QAction* sendToTray = nullptr;
    QAction* about = nullptr;
    QMenu* service = nullptr; // hidden until service mode
    QAction* eraseSerial = nullptr;
    QAction* getNewSerial = nullptr;
    QAction* serviceUpdateFirmware = nullptr;
};

// The small fixed-size window "LMT9 communications server": the banner, the
// server status, the link status and the eight traffic lamps, with the whole
// program behind its context menu. It only shows what it is told and reports
// keys, clicks and the wish to close.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr char Caption[] = "LMT9 communications server";
    static constexpr char BannerText[] = "LMT9 Communications server";

    explicit MainWindow(QWidget* parent = nullptr);

    const MainMenu& Menu() const { return menu_; }

    void SetBanner(const QString& text);
    QString Banner() const;
    void SetServerStatus(const QString& status);
    void SetClients(int count);
    // The audit trail's state; a problem is shown in red.
    void SetAuditStatus(const QString& text, bool problem);
    void SetLinkStatus(const QString& text);
    void SetLamp(TrafficIndicators::Lamp lamp, bool lit);
    IndicatorLamp* Lamp(TrafficIndicators::Lamp lamp) const { return lamps_[lamp]; }

    // Asked when the window is to close; false keeps it open.
    void SetCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }

    // Opens the context menu at a global position (also from the tray).
    void PopupMenu(const QPoint& globalPos);

Q_SIGNALS:
    // Text of a key typed on the window.
    void KeyTyped(const QString& text);
    // A left click on the window.
    void Clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();

    QLabel* banner_;
    QLabel* serverStatus_;
    QLabel* clients_;
    QLabel* auditStatus_;
    QLabel* linkStatus_;
    QString linkText_;
    std::array<IndicatorLamp*, TrafficIndicators::LampCount> lamps_{};
    MainMenu menu_;
    std::function<bool()> closeGuard_;
};

} // namespace lmt::server
