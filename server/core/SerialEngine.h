#pragma once

#include "Frame.h"
#include "PendingReads.h"
#include "SendOrder.h"
#include "SlotTables.h"
#include "TrafficIndicators.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <optional>

namespace lmt {
class SerialLine;
}

namespace lmt::server {

class BootloaderProbe;
class MonitorHub;
class PortSearch;
class SerialNumberService;

enum class LinkState { Searching, ConnectedToLimiter, ConnectedToDisplay, Lost };

// What the engine itself is doing, apart from the link's state: nothing yet
// (or stopped), running its scheduler and reading the line, looking for a
// bootloader at its baud rate, or leaving the line to a firmware upload.
enum class EngineState { Stopped, Running, Probing, Suspended };

// The protocol's times, as parameters so tests can shorten them.
struct EngineTiming {
    int ackWaitMs = 500;         // wait for ACK before sending a frame again
    int transmissions = 3;       // a frame goes out at most this often
    int byteGapMs = 100;         // silence inside a frame that interrupts it
    int aliveMs = 2000;          // alive message while connected
    int statusMs = 1000;         // status tick (Lost -> Searching, label)
    int searchStartMs = 10;      // scheduler interval when the search starts
    int searchIntervalMs = 1000; // scheduler interval while searching after a reply
    int afterAckMs = 0;          // next frame after an ACK while connected
    // A read not answered within this long after it went out (three
    // transmissions of the request, three of the answer) is forgotten.
    int answerWindowMs = 3000;
    // An ACKed alive must be answered within this long; after this many
    // unanswered alives in a row the device has lost its login (a power dip
    // too short to miss an ACK): the link counts as lost and logs in again.
    int aliveAnswerMs = 1000;
    int aliveMissesToLose = 2;
    int dispatchRetryMs = 100; // a dispatch pass that had to stop tries again
    int portRetryMs = 1000;    // no port opens: look again after this
    int bootProbeTickMs = 200; // F0 resent this often while looking for a bootloader
    int bootProbeAttempts = 15;
    int indicatorTickMs = 100;
};

// What the engine hands to the network clients (the client hub).
class ClientSink {
public:
    virtual ~ClientSink() = default;
    // To every logged-in client with read rights.
    virtual void SendToNetworkClients(const LimiterMessage& message) = 0;
    // To that client only, if it is still there, logged in and may read.
    virtual void SendToNetworkClient(const LimiterMessage& message, ClientId client) = 0;
    // A protocol line ("FDS: ...") to every logged-in client.
    virtual void SendToNetworkClientsProtocol(const QString& line) = 0;
};

struct FirmwareInfo {
    bool valid = false;
    uint8_t major = 0, minor = 0, build = 0, spc = 0;
};

// The serial link engine: finds the limiter (or its display unit) on one of
// the serial ports, logs in, keeps the link alive, sends queued messages one
// at a time with ACK wait and three transmissions, takes in the device's
// frames and hands each to its consumers. Everything runs on the event loop;
// input is taken when it arrives.
class SerialEngine : public QObject {
    Q_OBJECT
public:
    SerialEngine(SerialLine& line, MonitorHub& monitors, EngineTiming timing = {},
                 QObject* parent = nullptr);
    ~SerialEngine() override;

    void SetClientSink(ClientSink* sink) { sink_ = sink; }

    // Ports, in search order.
    void SetPortList(const QStringList& ports);
    QStringList PortList() const;
    // Start-up: opens the first port of the list that opens. False when none does.
    bool OpenFirstPort();
    // Starts the scheduler and the status tick (LinkState Searching).
    void Start();
    // Stops all timers and closes the port.
    void Stop();
    // Back to Searching on the current port (new server bindings do this):
    // the limiter logs in again.
    void RestartSearch();

    LinkState State() const { return state_; }
    QString PortName() const;
    // Link-status label: "Looking for LMT9:" + port, "Connected to LMT:" + port ...
    QString LinkStatusText() const { return statusText_; }
    // Third line of the STATUS block for clients.
    QString StatusLine() const;

    // ---- transmit queue ----
    // Lowest free slot the origin may take (announcing "FDS: " to the
    // clients), or NoSlot. The caller fills it at once with CommitTxSlot.
    int FindFreeTXMessageSlot(Origin origin);
    void CommitTxSlot(int slot, LimiterMessage message, Origin origin, ClientId requester,
                      quint64 ticket = 0);
    // Queues a message of the server itself; when no slot may be taken it
    // waits (without blocking) until one frees. reserve is the class whose
    // reserve applies when it differs from origin. Returns a ticket that
    // MessageFinished reports.
    quint64 QueueMessage(LimiterMessage message, Origin origin, ClientId requester = 0,
                         std::optional<Origin> reserve = std::nullopt);
    int FreeTxSlots() const { return tx_.FreeCount(); }
    const TxSlotTable& TxSlots() const { return tx_; }
    const RxSlotTable& RxSlots() const { return rx_; }
    bool WaitingForAck() const { return waitingForAck_; }
    // Reads sent and not yet answered.
    size_t OutstandingReads() const { return pendingReads_.Size(); }

    // ---- indicators ----
    TrafficIndicators& Indicators() { return indicators_; }
    // A lamp as the window shows it (TXFault stays dark while searching).
    bool LampLit(TrafficIndicators::Lamp lamp) const;

    // ---- service mode, serial number, firmware info ----
    void SetServiceMode(bool on);
    bool ServiceMode() const { return serviceMode_; }
    // The limiter's serial number: read, erase, store.
    SerialNumberService& SerialNumbers() { return *serials_; }
    const FirmwareInfo& Firmware() const { return firmware_; }
    void ClearFirmwareInfo();
    bool UpdateCheckDone() const { return updateCheckDone_; }
    void SetUpdateAvailable(bool on) { updateAvailable_ = on; }
    bool UpdateAvailable() const { return updateAvailable_; }

    // ---- firmware upload hand-over ----
    // The Uploading flag: a frame given up while it is set does not take the
    // link down.
    void SetUploading(bool on) { uploading_ = on; }
    bool Uploading() const { return uploading_; }
    // Stops the scheduler, the alive timer and the reading of input and
    // hands over the open line; the engine does not touch it until
    // ResumeAfterUpload. A frame waiting for its ACK is dropped.
    SerialLine* SuspendForUpload();
    // Takes the line back: reopens the port it was left on at 38400 baud
    // (the upload leaves it at 57600) and restarts reading, scheduler and
    // alive timer.
    void ResumeAfterUpload();
    bool Suspended() const { return engineState_ == EngineState::Suspended; }
    EngineState CurrentEngineState() const { return engineState_; }
    // After BootloaderFound: the upload is over (or was never started); back
    // to searching, Uploading cleared.
    void EndBootloaderSession();

Q_SIGNALS:
    void LinkStateChanged(lmt::server::LinkState state);
    // The link-status label changed (status tick, connect, probe).
    void StatusChanged(const QString& text);
    // The link came up on a port (8A while not connected to the limiter).
    void LinkConnected(const QString& port);
    // A transmit slot became free: waiting clients try again.
    void TxSlotFreed();
    // A queued message left the table: acknowledged, or given up / dropped.
    void MessageFinished(quint64 ticket, bool acknowledged);
    // Every dispatched frame from the device.
    void FrameDispatched(const lmt::LimiterMessage& message);
    // An 84 arrived; first is true for the first one after a connect (the
    // update check runs then).
    void FirmwareInfoReceived(const lmt::server::FirmwareInfo& info, bool first);
    // Service mode found a bootloader: the link is ConnectedToLimiter and
    // Uploading is set until EndBootloaderSession.
    void BootloaderFound();

private:
    void OnReadyRead();
    void OnGap();
    void HandleEvents(std::vector<FrameEvent>& events);
    void HandleData();
    bool Dispatch(RxSlot& slot);
    void SendTimerTimer();
    void SendMessageToLMT(int slot);
    void GiveUp();
    void AliveTick();
    void StatusTick();
    void OnLineFailed(const QString& reason);
    void OnPortOpened();
    void StartBootloaderProbe();
    void OnProbeFinished(bool found);

    void SetState(LinkState state);
    void SetStatusText(const QString& text);
    void UpdateStatusText();
    void Arm(int ms);
    void Kick();
    void FreeTxSlot(int slot, bool acknowledged);
    void DropLink(); // connected -> Lost
    void DrainDeferred();
    void SendNextConnected();
    void RouteReadAnswer(const LimiterMessage& m);
    void AliveAcknowledged(const LimiterMessage& m);
    void AliveAnswered();
    void AliveAnswerMissed();
    void WriteByte(uint8_t b);
    void Relay(const LimiterMessage& m);
    void Monitor(int level, const QString& text);

    SerialLine& line_;
    MonitorHub& monitors_;
    EngineTiming timing_;
    ClientSink* sink_ = nullptr;
    PortSearch* ports_;
    BootloaderProbe* probe_;
    TrafficIndicators indicators_;
    FrameReader reader_;
    TxSlotTable tx_;
    RxSlotTable rx_;

    PendingReads pendingReads_;
    QElapsedTimer clock_; // time base of pendingReads_

    QTimer sendTimer_, aliveTimer_, statusTimer_, gapTimer_, dispatchRetry_, aliveAnswer_;
    LinkState state_ = LinkState::Searching;
    QString statusText_;
    QString connectedPort_;
    EngineState engineState_ = EngineState::Stopped;
    EngineState resumeTo_ = EngineState::Running; // after the upload gives the line back
    bool waitingForAck_ = false;
    int currentSlot_ = 0;
    int retryCount_ = 0;
    int interval_ = 10;
    int probeFlag_ = 0;
    SendOrder sendOrder_;
    int aliveMisses_ = 0;
    bool serviceMode_ = false;
    bool uploading_ = false;
    SerialNumberService* serials_;
    FirmwareInfo firmware_;
    bool updateCheckDone_ = false;
    bool updateAvailable_ = false;
    quint64 nextTicket_ = 0;

    struct Deferred {
        LimiterMessage message;
        Origin origin;
        ClientId requester;
        Origin reserve;
        quint64 ticket;
    };
    std::deque<Deferred> deferred_;
};

} // namespace lmt::server
