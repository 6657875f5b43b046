// The handling of the device's messages: relays, login answer, link state,
// firmware info and serial number.
#include "SerialEngine.h"

#include "Commands.h"
#include "Conversions.h"
#include "Login.h"
#include "MemoryMap.h"
#include "MonitorHub.h"
#include "PortSearch.h"

namespace lmt::server {

namespace {
bool IsSerialNumberRead(const LimiterMessage& m) {
    const mem::WireAddress& serial = mem::SerialNumberOnWire;
    return m.Data[2] == mem::SerialNumber.size && m.Data[3] == serial.bank &&
           m.Data[4] == serial.high && m.Data[5] == serial.low;
}
} // namespace

// ---------------------------------------------------------------- dispatch

void SerialEngine::HandleData() {
    for (int slot = 1; slot <= SlotCount; ++slot) {
        RxSlot& r = rx_[slot];
        if (!r.Full || r.Handled)
            continue;
        r.Handled = true;
        if (!Dispatch(r)) {
            // The login answer found no transmit slot: try again later.
            r.Handled = false;
            dispatchRetry_.start(timing_.dispatchRetryMs);
            return;
        }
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
        firmware_ = {true, m.Data[2], m.Data[3], m.Data[4], m.Data[5]};
        const bool first = !updateCheckDone_;
        if (first) {
            updateCheckDone_ = true;
            if (serviceMode_ && !serialRequestRunning_)
                RequestSerialNumber();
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
        RouteReadAnswer(m);
        break;
    case Cmd::Alive:
        if (state_ != LinkState::ConnectedToLimiter) {
            monitors_.LogMessage(QStringLiteral("Connected at port ") + PortName());
            ClearFirmwareInfo();
            QueueMessage(LimiterMessage::Make({Cmd::RequestFirmware}), Origin::Server);
            connectedPort_ = PortName();
            Q_EMIT LinkConnected(PortName());
        }
        AliveAnswered();
        SetState(LinkState::ConnectedToLimiter);
        if (!aliveTimer_.isActive())
            aliveTimer_.start();
        UpdateStatusText();
        Relay(m);
        break;
    case Cmd::Login2: {
        const int txSlot = FindFreeTXMessageSlot(Origin::Link);
        if (txSlot == NoSlot)
            return false;
        uint8_t r1 = 0, r2 = 0;
        ItIsIResult(m.Data[2], m.Data[3], r1, r2);
        CommitTxSlot(txSlot, LimiterMessage::Make({Cmd::Login3, r1, r2}), Origin::Link, 0);
        break;
    }
    case Cmd::DisplayStatus:
        AliveAnswered();
        Relay(m);
        if (state_ != LinkState::ConnectedToDisplay)
            connectedPort_ = PortName();
        SetState(LinkState::ConnectedToDisplay);
        if (!aliveTimer_.isActive())
            aliveTimer_.start();
        UpdateStatusText();
        break;
    default:
        Monitor(1, QStringLiteral("Received invalid message: ") + HexToString(m.Command()));
        if (state_ == LinkState::Searching)
            ports_->SwitchToNext();
        break;
    }
    Q_EMIT FrameDispatched(m);
    return true;
}

// A read answer goes to the client whose read it answers (the oldest
// outstanding read of the same count, bank and address); the server's own
// read of the serial number is one of those, with no client.
void SerialEngine::RouteReadAnswer(const LimiterMessage& m) {
    const std::optional<ClientId> requester = pendingReads_.Answered(m, clock_.elapsed());
    if (!requester) {
        Monitor(1, QStringLiteral("Read answer without a read dropped: ") + FrameToLine(m));
        return;
    }
    const bool serial = m.Command() == Cmd::ReadAnswer && IsSerialNumberRead(m);
    const quint32 value = (quint32(m.Data[6]) << 16) | (quint32(m.Data[7]) << 8) | m.Data[8];
    if (*requester != 0) {
        if (serial)
            serialNumber_ = value;
        if (sink_)
            sink_->SendToNetworkClient(m, *requester);
        return;
    }
    if (!serial)
        return;
    if (value == 0xFFFFFF) {
        Q_EMIT NewSerialNumberNeeded();
    } else {
        serialNumber_ = value;
        if (serviceMode_)
            Q_EMIT SerialNumberRead(value);
    }
}

void SerialEngine::ClearFirmwareInfo() {
    firmware_ = {};
    updateCheckDone_ = false;
    updateAvailable_ = false;
}

// ---------------------------------------------------------------- serial number

quint64 SerialEngine::RequestSerialNumber() {
    const mem::WireAddress& serial = mem::SerialNumberOnWire;
    return QueueMessage(LimiterMessage::Make({Cmd::Read, 3, serial.bank, serial.high, serial.low}),
                        Origin::Server);
}

quint64 SerialEngine::EraseSerial() {
    if (state_ != LinkState::ConnectedToLimiter)
        return 0;
    serialNumber_.reset();
    const mem::WireAddress& serial = mem::SerialNumberOnWire;
    return QueueMessage(LimiterMessage::Make({Cmd::Write, 3, serial.bank, serial.high, serial.low,
                                              0xFF, 0xFF, 0xFF}),
                        Origin::Link, 0, Origin::Server);
}

quint64 SerialEngine::WriteSerialNumber(quint32 number) {
    serialNumber_ = number & 0xFFFFFF;
    const mem::WireAddress& serial = mem::SerialNumberOnWire;
    return QueueMessage(
        LimiterMessage::Make({Cmd::Write, 3, serial.bank, serial.high, serial.low,
                              uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)}),
        Origin::Link, 0, Origin::Server);
}

} // namespace lmt::server
