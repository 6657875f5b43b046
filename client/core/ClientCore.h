#pragma once

#include <core/ClientSession.h>
#include <core/DeviceInfo.h>
#include <core/Dispatcher.h>
#include <core/LimiterDisplayLanguage.h>
#include <core/LimiterStatus.h>
#include <core/MemoryRoutes.h>
#include <core/MenuState.h>
#include <core/ReadingData.h>
#include <core/ReceiveSlots.h>
#include <core/RequestQueue.h>
#include <core/StatusPanel.h>

#include <QObject>
#include <QTimer>

#include <array>
#include <optional>

namespace lmt {
class Prompts;
class ProgramLanguage;
} // namespace lmt

namespace lmt::client {

// The client-wide state and the whole client core without windows: the
// connection and session, the request queue, the dispatcher, the status poll,
// the presence and no-data watchdogs, the cached device information, and the
// four status-bar panels. The main window, lmtctl and the tests drive it the
// same way; windows observe it through its signals.
class ClientCore : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 netPort = 10001;
        int connectTimeoutMs = 10000;
        int statusPollMs = 2000; // 0: no status poll (lmtctl asks for the status itself)
        int presenceMs = 5000;
    };

    ClientCore(ProgramLanguage& language, Prompts& prompts, Options options,
               QObject* parent = nullptr);
    ClientCore(ProgramLanguage& language, Prompts& prompts, QObject* parent = nullptr)
        : ClientCore(language, prompts, Options{}, parent) {}
    ~ClientCore() override;

    const Options& GetOptions() const { return options_; }
    ProgramLanguage& Language() const { return language_; }
    Prompts& GetPrompts() const { return prompts_; }
    // The text of an entry in the program language.
    QString Text(const LanguageEntry& entry) const;

    // --- Connection (menu Connect / Disconnect) -------------------------------
    void Connect(const QString& host);
    // Disconnects; when a device answers and the server is busy, the socket
    // is closed only once the server reports its queue empty (BusyWait).
    void Disconnect();
    bool SocketConnected() const { return session_.IsConnected(); }
    bool DisconnectPending() const { return facts_.waitingForIdle; }

    // --- Client-wide state ------------------------------------------------------
    bool LimiterPresent() const { return facts_.limiterPresent; }
    bool DisplayPresent() const { return facts_.displayPresent; }
    bool LoggedIn() const { return facts_.LoggedIn(); }
    bool ServerBusy() const { return facts_.serverBusy; }
    bool ServiceMode() const { return facts_.serviceMode; }
    void SetServiceMode(bool on);
    bool CoverMuted() const { return facts_.coverMuted; }
    // The limiter's display language in program order (a LanguageIndex), or
    // NoLimiterLanguage before it was read or for a code the program does not know.
    static constexpr int NoLimiterLanguage = UnknownLimiterLanguage;
    int LimiterLanguage() const { return limiterLanguage_; }
    void SetLimiterLanguage(int index);
    // Unlocked by a hidden key sequence for the display window alone; the core
    // only keeps it for that window, so it is not one of the connection facts.
    bool DisplayServiceFlag() const { return displayServiceFlag_; }
    void SetDisplayServiceFlag(bool on) { displayServiceFlag_ = on; }
    quint32 TransmitCount() const { return txCount_; }
    quint32 ReceiveCount() const { return rxCount_; }

    QString Panel(StatusPanel panel) const { return panels_[Index(panel)]; }
    void SetPanel(StatusPanel panel, const QString& text);
    const ConnectionFacts& Facts() const { return facts_; }
    MenuState Menus() const { return MenuStateFor(facts_); }

    DeviceInfo& Device() { return device_; }
    const DeviceInfo& Device() const { return device_; }
    // Releases the cached device information.
    void ReleaseDeviceInfo();

    // The newest firmware the update check found; a limiter reporting an older
    // one raises FirmwareUpdateAvailable.
    void SetLatestFirmware(std::optional<FirmwareVersion> latest) { latestFirmware_ = latest; }

    // --- Requests ---------------------------------------------------------------
    // Queues one read (at most 11 bytes); nothing is sent while no device answers.
    void GetDataFromEEPROM(uint8_t area, int32_t address, uint8_t count);
    // Queues one write of the first count (1..11) bytes of data.
    void StoreDataToEEPROM(uint8_t area, int32_t address, const uint8_t* data, uint8_t count);
    void StoreDataToEEPROM(uint8_t area, int32_t address, const QByteArray& data) {
        StoreDataToEEPROM(area, address, reinterpret_cast<const uint8_t*>(data.constData()),
                          uint8_t(data.size()));
    }
    // A plain command without parameters (80, 81, 91 ...).
    void QueueCommand(uint8_t command) {
        queue_.QueueCommand(command);
        Q_EMIT CommandQueued(command);
    }
    void QueueMessage(const LimiterMessage& message) { queue_.Queue(message); }
    // "STATUS": the server answers with its status block.
    void RequestServerStatus();
    // "LMT PASSWORD: " + the enciphered password.
    void SendPassword(const QString& password);

    // --- Parts ------------------------------------------------------------------
    Dispatcher& Dispatch() { return dispatcher_; }
    NoDataWatchdog& Watchdog() { return watchdog_; }
    ReceiveSlots& RxSlots() { return rx_; }
    ClientSession& Session() { return session_; }

    // The status poll's interval; the automatic installation polls faster.
    void SetStatusPollInterval(int ms) {
        if (ms > 0)
            statusPoll_.setInterval(ms);
    }

    void PresenceExpired();
    // One tick of the status poll: "STATUS" while logged in, and 85 while a
    // limiter answers.
    void StatusPoll();

Q_SIGNALS:
    void PanelChanged(lmt::client::StatusPanel panel, const QString& text);
    // What the menus follow changed; MenuStateFor gives the menus.
    void FactsChanged(const lmt::client::ConnectionFacts& facts);
    void ConnectFinished(bool ok, const QString& error);
    void LoginAccepted();
    // The server refused us: maximum clients, failed login, or farewell.
    void Refused(const QString& reason);
    void ServerStatusArrived(const lmt::client::ServerStatus& status);
    void FreeSlotsChanged(int free, int total);
    void PasswordWindowRequested(bool show);
    // Disconnect ran to its end: the clock, system status, about and display
    // windows close.
    void Disconnected();
    // No device answered for 5 s: the clock, system status and about windows close.
    void DevicesLost();
    // The device information was released (about window values are stale).
    void DeviceInfoReleased();
    // Disconnect waits for the server's queue: the busy window shows (true) or hides.
    void BusyWait(bool waiting);
    void CountersChanged(quint32 transmitted, quint32 received);
    // A plain command went into the queue (81: the limiter takes over what was stored).
    void CommandQueued(uint8_t command);

    // Dispatcher results.
    void MessageArrived(const lmt::LimiterMessage& message);
    void MemoryAnswerArrived(const lmt::client::MemoryAnswer& answer);
    void LimiterStatusArrived(const lmt::client::LimiterStatus& status);
    void CoverMuteChanged(bool muted);
    void FirmwareInfoArrived(const lmt::client::FirmwareVersion& version);
    void DisplayFirmwareInfoArrived(const lmt::client::FirmwareVersion& version);
    void DisplayStatusArrived(const lmt::client::DisplayStatusRecord& record);
    void SerialNumberArrived(quint32 serial);
    void LimiterLanguageChanged(int index);
    void FirmwareUpdateAvailable(const lmt::client::FirmwareVersion& latest,
                                 const lmt::client::FirmwareVersion& installed);

private:
    // Acts on one message from a device: state, panels, counters, boxes. The
    // dispatcher routes its answer to the consumers after this returns.
    void Apply(const Arrival& arrival);
    void ApplyAlive();
    void ApplyDisplayStatus(const DisplayStatusReport& report);
    void ApplyMemoryAnswer(const Arrival& arrival);
    // Tells the observers, once the core and the consumers have had the message.
    void Announce(const LimiterMessage& message, const Arrival& arrival);
    // The one place the facts change; FactsChanged follows any change.
    void SetFacts(const ConnectionFacts& facts);
    template <typename Change> void ChangeFacts(Change&& change) {
        ConnectionFacts f = facts_;
        change(f);
        SetFacts(f);
    }
    void EnterIdle();
    void FinishDisconnect();
    void OnClosedByPeer();
    void OnFreeSlots(int free, int total);
    void OnServerStatus(const ServerStatus& status);
    void OnFrameDropped(FrameLineResult result, const QString& dump);
    void RestartPresence();
    void SetCoverMuted(bool muted);
    void CountTransmit();
    void CountReceive();
    void ServiceBox(const LanguageEntry& entry, const QString& dump);

    ProgramLanguage& language_;
    Prompts& prompts_;
    Options options_;
    ReceiveSlots rx_;
    ClientSession session_;
    RequestQueue queue_;
    Dispatcher dispatcher_;
    NoDataWatchdog watchdog_;
    DeviceInfo device_;
    QTimer statusPoll_;
    QTimer presence_;

    std::array<QString, StatusPanelCount> panels_;
    ConnectionFacts facts_;
    bool displayServiceFlag_ = false;
    int limiterLanguage_ = NoLimiterLanguage;
    quint32 txCount_ = 0;
    quint32 rxCount_ = 0;
    std::optional<FirmwareVersion> latestFirmware_;
};

} // namespace lmt::client
