// The handling of the device's messages: relays, login answer, link state,
// firmware info and serial number.
#include "SerialEngine.h"

#include "Commands.h"
#include "Conversions.h"
#include "Login.h"
#include "MonitorHub.h"
#include "PortSearch.h"
#include "SerialNumberService.h"

namespace lmt::server {

// ---------------------------------------------------------------- dispatch

void SerialEngine::HandleData() {
    // Slots are scanned from 1 upward. Handled is raised while a slot is in Dispatch, so a scan
    // that runs during it passes over that slot.
    for (int slot = 1; slot <= SlotCount; ++slot) {
        RxSlot& r = rx_[slot];
        if (!r.Full || r.Handled)
            continue;
        r.Handled = true;
        if (!Dispatch(r)) {
            // The login answer found no transmit slot: try again later.
            r.Handled = false;
            dispatchRetry_.start(timing_.dispatchRetryMs);
            // Returning here leaves this slot and every later slot full, so the retry scans again
            // from slot 1.
            return;
        }
        // Clearing Full lets the reader fill the slot again.
        r.Full = false;
        r.Handled = false;
    }
}

void SerialEngine::Relay(const LimiterMessage& m) {
    if (sink_)
        sink_->SendToNetworkClients(m);
}

bool SerialEngine::Dispatch(RxSlot& slot) {
    const LimiterMessage m = slot.message;
    switch (m.Command()) {
    case Cmd::FirmwareInfo: {
        Relay(m);
        // Data[2..5] hold major, minor, build and spc, in that order.
        firmware_ = {true, m.Data[2], m.Data[3], m.Data[4], m.Data[5]};
        // Only the first 84 after ClearFirmwareInfo counts as first, because updateCheckDone_
        // stays set until ClearFirmwareInfo resets it.
        const bool first = !updateCheckDone_;
        if (first) {
            updateCheckDone_ = true;
            // The server reads the serial number only in service mode, and not while a request for
            // a new number is running.
            if (serviceMode_ && !serials_->RequestRunning())
                serials_->Request();
        }
        Q_EMIT FirmwareInfoReceived(firmware_, first);
        break;
    }
    case Cmd::SystemStatus:
    case Cmd::Unknown8E:
    case Cmd::DisplayFirmwareInfo:
        Relay(m);
        break;
    case Cmd::ReadAnswer:
    case Cmd::DisplayReadAnswer:
        // Read answers are not relayed to every client; they go only to the client whose read they
        // answer.
        RouteReadAnswer(m);
        break;
    case Cmd::Alive:
        // On the first Alive after any other state, the old firmware info is forgotten and a
        // firmware request is queued, so the 84 that answers it counts as first.
        if (state_ != LinkState::ConnectedToLimiter) {
            monitors_.LogMessage(QStringLiteral("Connected at port ") + PortName());
            ClearFirmwareInfo();
            QueueMessage(LimiterMessage::Make({Cmd::RequestFirmware}), Origin::Server);
            connectedPort_ = PortName();
            Q_EMIT LinkConnected(PortName());
        }
        AliveAnswered();
        SetState(LinkState::ConnectedToLimiter);
        // The alive timer is started only when it is idle, so later Alives do not restart its
        // period.
        if (!aliveTimer_.isActive())
            aliveTimer_.start();
        UpdateStatusText();
        Relay(m);
        break;
    case Cmd::Login2: {
        const int txSlot = FindFreeTXMessageSlot(Origin::Link);
        // Returning false makes HandleData keep the frame and retry after dispatchRetryMs; the
        // login answer is not relayed.
        if (txSlot == NoSlot)
            return false;
        uint8_t r1 = 0, r2 = 0;
        ItIsIResult(m.Data[2], m.Data[3], r1, r2);
        // The Login3 reply carries the two bytes that ItIsIResult derives from Data[2] and
        // Data[3].
        CommitTxSlot(txSlot, LimiterMessage::Make({Cmd::Login3, r1, r2}), Origin::Link, 0);
        break;
    }
    case Cmd::DisplayStatus:
        AliveAnswered();
        Relay(m);
        // The port is recorded only on the change into ConnectedToDisplay.
        if (state_ != LinkState::ConnectedToDisplay)
            connectedPort_ = PortName();
        SetState(LinkState::ConnectedToDisplay);
        if (!aliveTimer_.isActive())
            aliveTimer_.start();
        UpdateStatusText();
        break;
    default:
        Monitor(1, QStringLiteral("Received invalid message: ") + HexToString(m.Command()));
        // An unknown command while Searching moves the search to the next port.
        if (state_ == LinkState::Searching)
            ports_->SwitchToNext();
        break;
    }
    // Every dispatched frame is reported, unknown ones included.
    Q_EMIT FrameDispatched(m);
    return true;
}

// A read answer goes to the client whose read it answers (the oldest
// outstanding read of the same count, bank and address); the server's own
// read of the serial number is one of those, with no client.
void SerialEngine::RouteReadAnswer(const LimiterMessage& m) {
    // An empty result means no outstanding read matches; the answer is then only logged.
    const std::optional<ClientId> requester = pendingReads_.Answered(m, clock_.elapsed());
    if (!requester) {
        Monitor(1, QStringLiteral("Read answer without a read dropped: ") + FrameToLine(m));
        return;
    }
    // Serial number answers go to the service whatever their requester; a requester of 0 marks the
    // server's own read.
    if (SerialNumberService::IsSerialNumberAnswer(m))
        serials_->Answered(m, *requester == 0);
    // Answers to the server's own reads never go to a client.
    if (*requester != 0 && sink_)
        sink_->SendToNetworkClient(m, *requester);
}

void SerialEngine::ClearFirmwareInfo() {
    firmware_ = {};
    // Resetting updateCheckDone_ makes the next 84 count as first again.
    updateCheckDone_ = false;
    updateAvailable_ = false;
}

} // namespace lmt::server
