#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;

namespace lmt::server {

// The tool tip of the tray icon for a number of connected clients.
QString TrayTip(int clients);

// The notification-area side of the server. "Send to tray" hides the windows
// and shows the icon; "Show program" (or a left click on the icon) brings them
// back and removes it. While clients are connected the icon alternates every
// 700 ms between the program's icon and a second one.
class TrayController : public QObject {
    Q_OBJECT
public:
    static constexpr int BlinkMs = 700;

    // action: the menu entry "Send to tray" / "Show program". hideWindows and
    // showWindows hide and show the main window and the monitors.
    TrayController(QAction* action, QMenu* menu, std::function<void()> hideWindows,
                   std::function<void()> showWindows, QObject* parent = nullptr);
    ~TrayController() override;

    bool InTray() const { return inTray_; }
    void SendToTray();
    void ShowProgram();
    // Removes the icon (program end).
    void Remove();

    void SetClients(int count);
    int Clients() const { return clients_; }
    bool Blinking() const { return blink_.isActive(); }
    // Which icon shows: false the program's icon, true the second one.
    bool BlinkPhase() const { return phase_; }
    QString ToolTip() const { return icon_.toolTip(); }
    QSystemTrayIcon& Icon() { return icon_; }

Q_SIGNALS:
    void BlinkToggled(bool phase);

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void OnBlink();

    QAction* action_;
    std::function<void()> hideWindows_;
    std::function<void()> showWindows_;
    QSystemTrayIcon icon_;
    QIcon appIcon_;
    QIcon blinkIcon_;
    QTimer blink_;
    bool inTray_ = false;
    bool phase_ = false;
    int clients_ = 0;
};

} // namespace lmt::server
