#pragma once

#include "Frame.h"
#include <core/EngineTiming.h>
#include <core/LinkStateMachine.h>
#include <core/SlotTables.h>
#include <core/TrafficIndicators.h>
#include <core/TransmitScheduler.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace lmt {
class SerialLine;
}

namespace lmt::server {

class MonitorHub;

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

// The serial link engine moves frames between the line and their
// consumers and keeps the link's state: it reads the device's bytes into
// frames, acknowledges them, and hands each to the clients, the link state
// machine or whoever listens; what goes out, and when, is its transmit
// scheduler's business, and the state of the link and line its link state
// machine's. Services above it (serial number, firmware session, update
// check, telemetry) subscribe to what it emits. Everything runs on the event
// loop; input is taken when it arrives.
class SerialEngine : public QObject, private FrameOutput {
    Q_OBJECT
public:
    SerialEngine(SerialLine& line, MonitorHub& monitors, EngineTiming timing = {},
                 QObject* parent = nullptr);
    ~SerialEngine() override;

    void SetClientSink(ClientSink* sink) { sink_ = sink; }

    // Ports, in search order.
    void SetPortList(const QStringList& ports) { link_.SetPortList(ports); }
    QStringList PortList() const { return link_.PortList(); }
    // Start-up: opens the first port of the list that opens. False when none does.
    bool OpenFirstPort() { return link_.OpenFirstPort(); }
    // Starts the scheduler and the status tick (LinkState Searching).
    void Start() { link_.Start(); }
    // Stops all timers and closes the port.
    void Stop();
    // Back to Searching on the current port (new server bindings do this):
    // the limiter logs in again.
    void RestartSearch() { link_.RestartSearch(); }

    LinkState State() const { return link_.State(); }
    QString PortName() const { return link_.PortName(); }
    // Link-status label: "Looking for LMT9:" + port, "Connected to LMT:" + port ...
    QString LinkStatusText() const { return link_.StatusText(); }
    // Third line of the STATUS block for clients.
    QString StatusLine() const { return link_.StatusLine(); }

    // ---- transmit queue
    int FindFreeTXMessageSlot(Origin origin) { return scheduler_.FindFreeTXMessageSlot(origin); }
    void CommitTxSlot(int slot, LimiterMessage message, Origin origin, ClientId requester,
                      quint64 ticket = 0) {
        scheduler_.CommitTxSlot(slot, message, origin, requester, ticket);
    }
    quint64 QueueMessage(LimiterMessage message, Origin origin, ClientId requester = 0,
                         std::optional<Origin> reserve = std::nullopt) {
        return scheduler_.QueueMessage(message, origin, requester, reserve);
    }
    int FreeTxSlots() const { return scheduler_.FreeCount(); }
    const TxSlotTable& TxSlots() const { return scheduler_.Slots(); }
    const RxSlotTable& RxSlots() const { return rx_; }
    bool WaitingForAck() const { return scheduler_.WaitingForAck(); }
    // Reads sent and not yet answered.
    size_t OutstandingReads() const { return scheduler_.OutstandingReads(); }

    // ---- indicators
    TrafficIndicators& Indicators() { return indicators_; }
    // A lamp as the window shows it (TXFault stays dark while searching).
    bool LampLit(TrafficIndicators::Lamp lamp) const;

    // ---- service mode and the device's firmware
    void SetServiceMode(bool on);
    bool ServiceMode() const { return link_.ServiceMode(); }
    // The last 84 since the link came up (valid false until one came).
    const FirmwareInfo& Firmware() const { return firmware_; }
    // Forgets it: the next 84 counts as the first again.
    void ClearFirmwareInfo() { firmware_ = {}; }

    // ---- firmware upload hand-over
    // The Uploading flag: a frame given up while it is set does not take the
    // link down.
    void SetUploading(bool on) { link_.SetUploading(on); }
    bool Uploading() const { return link_.Uploading(); }
    // Stops the scheduler, the alive timer and the reading of input and
    // hands over the open line; the engine does not touch it until
    // ResumeAfterUpload. A frame waiting for its ACK is dropped.
    SerialLine* SuspendForUpload();
    // Takes the line back: reopens the port it was left on at 38400 baud
    // (the upload leaves it at 57600) and restarts reading, scheduler and
    // alive timer.
    void ResumeAfterUpload() { link_.Resume(); }
    bool Suspended() const { return link_.LineOwner() == EngineState::Suspended; }
    EngineState CurrentEngineState() const { return link_.LineOwner(); }
    // After BootloaderFound: the upload is over (or was never started); back
    // to searching, Uploading cleared.
    void EndBootloaderSession() { link_.EndBootloaderSession(); }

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
    // A frame went out to the device (transmission 1..3).
    void FrameSent(const lmt::LimiterMessage& message, int transmission);
    // The device acknowledged a frame.
    void FrameAcknowledged(const lmt::LimiterMessage& message);
    // An 84 arrived; first is true for the first one after a connect (the
    // update check runs then).
    void FirmwareInfoReceived(const lmt::server::FirmwareInfo& info, bool first);
    // A read answer (or a status report) found the read it answers;
    // requester 0 is the server's own.
    void ReadAnswerRouted(const lmt::LimiterMessage& answer, lmt::server::ClientId requester);
    // Service mode found a bootloader: the link is ConnectedToLimiter and
    // Uploading is set until EndBootloaderSession.
    void BootloaderFound();

private:
    bool CanSend() const override;
    bool Send(const LimiterMessage& message) override;

    void OnReadyRead();
    void OnGap();
    void HandleEvents(std::vector<FrameEvent>& events);
    void HandleData();
    bool Dispatch(RxSlot& slot);
    void OnFrameAcknowledged(const LimiterMessage& message, int free);
    void OnGaveUp();
    void OnLineFailed(const QString& reason);
    void ResetReader();
    void RouteReadAnswer(const LimiterMessage& m);
    void WriteByte(uint8_t b);
    void Relay(const LimiterMessage& m);
    void Monitor(int level, const QString& text);

    SerialLine& line_;
    MonitorHub& monitors_;
    EngineTiming timing_;
    ClientSink* sink_ = nullptr;
    TrafficIndicators indicators_;
    TransmitScheduler scheduler_;
    LinkStateMachine link_;
    FrameReader reader_;
    RxSlotTable rx_;
    QTimer gapTimer_, dispatchRetry_;
    FirmwareInfo firmware_;
};

} // namespace lmt::server
