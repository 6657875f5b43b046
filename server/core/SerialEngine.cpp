/*
 * Drives the serial side of the server. Bytes from SerialLine go through reader_ and become frame
 * events; complete frames are ACKed, stored in rx_ slots and dispatched by their command. Outgoing
 * frames are paced by scheduler_, and the link's state is kept by link_. The engine acts as the
 * scheduler's sender (Send, CanSend) and forwards most of its and link_'s signals. Results for
 * clients leave through sink_ when one is set. Two timers handle the byte gap inside a frame and
 * the retry of a dispatch that found no transmit slot.
 */
#include "SerialEngine.h"

#include "Commands.h"
#include "Conversions.h"
#include "FrameLineCodec.h"
#include "Login.h"
#include "SerialLine.h"
#include <core/MonitorHub.h>

namespace lmt::server {

namespace {
// The free slot count and the total slot count, each written as a hex byte after "FDS: ".
QString Fds(int free) {
    return QStringLiteral("FDS: ") + HexToString(uint8_t(free)) + HexToString(uint8_t(SlotCount));
}
} // namespace

SerialEngine::SerialEngine(SerialLine& line, MonitorHub& monitors, EngineTiming timing,
                           QObject* parent)
    : QObject(parent), line_(line), monitors_(monitors), timing_(timing),
      indicators_(timing.indicatorTickMs), scheduler_(timing_, *this),
      link_(line, monitors, scheduler_, timing_),
      reader_([this] { return rx_.FindFree() != NoSlot; }) {
    gapTimer_.setSingleShot(true);
    dispatchRetry_.setSingleShot(true);
    connect(&gapTimer_, &QTimer::timeout, this, &SerialEngine::OnGap);
    connect(&dispatchRetry_, &QTimer::timeout, this, &SerialEngine::HandleData);
    connect(&line_, &SerialLine::ReadyRead, this, &SerialEngine::OnReadyRead);
    connect(&line_, &SerialLine::Failed, this, &SerialEngine::OnLineFailed);

    // Free slot announcements go to every client when a sink is set.
    connect(&scheduler_, &TransmitScheduler::FreeSlotsAnnounced, this, [this](int free) {
        if (sink_)
            sink_->SendToNetworkClientsProtocol(Fds(free));
    });
    connect(&scheduler_, &TransmitScheduler::FrameSent, this,
            [this](const LimiterMessage& m, int transmission) {
                Monitor(2, TransmitTrace(m));
                indicators_.Light(TrafficIndicators::TX);
                Q_EMIT FrameSent(m, transmission);
            });
    connect(&scheduler_, &TransmitScheduler::ReadForgotten, this, [this] {
        Monitor(0, QStringLiteral("Too many reads unanswered: the oldest is forgotten"));
    });
    connect(&scheduler_, &TransmitScheduler::FrameAcknowledged, this,
            &SerialEngine::OnFrameAcknowledged);
    connect(&scheduler_, &TransmitScheduler::GaveUp, this, &SerialEngine::OnGaveUp);
    connect(&scheduler_, &TransmitScheduler::TxSlotFreed, this, &SerialEngine::TxSlotFreed);
    connect(&scheduler_, &TransmitScheduler::MessageFinished, this, &SerialEngine::MessageFinished);

    connect(&link_, &LinkStateMachine::LinkStateChanged, this, &SerialEngine::LinkStateChanged);
    connect(&link_, &LinkStateMachine::StatusChanged, this, &SerialEngine::StatusChanged);
    connect(&link_, &LinkStateMachine::LinkConnected, this, &SerialEngine::LinkConnected);
    connect(&link_, &LinkStateMachine::BootloaderFound, this, &SerialEngine::BootloaderFound);
    connect(&link_, &LinkStateMachine::LineReset, this, &SerialEngine::ResetReader);
    connect(&link_, &LinkStateMachine::ReceiveVoid, this, [this] { rx_.ClearAll(); });
}

SerialEngine::~SerialEngine() = default;

void SerialEngine::Stop() {
    gapTimer_.stop();
    dispatchRetry_.stop();
    link_.Stop();
}

void SerialEngine::Monitor(int level, const QString& text) {
    monitors_.AddSerialLine(level, text);
}

bool SerialEngine::LampLit(TrafficIndicators::Lamp lamp) const {
    // The fault lamp stays dark while the link is searching.
    if (lamp == TrafficIndicators::TXFault && State() == LinkState::Searching)
        return false;
    return indicators_.Lit(lamp);
}

void SerialEngine::SetServiceMode(bool on) {
    link_.SetServiceMode(on);
    monitors_.SetServiceMode(on);
}

// The engine stops reading and drops any partial frame; the caller then uses the returned line
// directly.
SerialLine* SerialEngine::SuspendForUpload() {
    link_.Suspend();
    gapTimer_.stop();
    dispatchRetry_.stop();
    reader_.Reset();
    return &line_;
}

// ---------------------------------------------------------------- out

bool SerialEngine::CanSend() const {
    return line_.IsOpen();
}

bool SerialEngine::Send(const LimiterMessage& message) {
    // A failed write is handled as a line failure: the reader is reset, the frame in flight is
    // dropped and the link is told.
    if (line_.Write(EncodeFrame(message)) >= 0)
        return true;
    OnLineFailed(line_.ErrorString());
    return false;
}

void SerialEngine::OnFrameAcknowledged(const LimiterMessage& message, int free) {
    // The link learns first, then the listeners, and then the clients get the new free count.
    link_.FrameAcknowledged(message.Command());
    Q_EMIT FrameAcknowledged(message);
    indicators_.Light(TrafficIndicators::RXACK);
    if (sink_)
        sink_->SendToNetworkClientsProtocol(Fds(free));
    Monitor(2, QStringLiteral("RX: $F9"));
}

void SerialEngine::OnGaveUp() {
    indicators_.Light(TrafficIndicators::TXFault);
    link_.FrameGivenUp();
}

void SerialEngine::WriteByte(uint8_t b) {
    line_.Write(QByteArray(1, char(b)));
}

// ---------------------------------------------------------------- in

void SerialEngine::OnReadyRead() {
    const EngineState owner = link_.LineOwner();
    // While the link is suspended or probing, something else owns the line, so the bytes are left
    // unread.
    if (owner == EngineState::Suspended || owner == EngineState::Probing || !line_.IsOpen())
        return;
    const QByteArray bytes = line_.ReadAll();
    if (bytes.isEmpty())
        return;
    // The RX lamp lights only when the chunk holds a frame start byte.
    if (bytes.contains(char(SOF)))
        indicators_.Light(TrafficIndicators::RX);
    std::vector<FrameEvent> events;
    reader_.Feed(bytes, events);
    // Inside a frame, each chunk restarts the gap timer; when the timer runs out, OnGap lets the
    // reader deal with the unfinished frame.
    if (reader_.InFrame())
        gapTimer_.start(timing_.byteGapMs);
    else
        gapTimer_.stop();
    HandleEvents(events);
}

void SerialEngine::OnGap() {
    std::vector<FrameEvent> events;
    reader_.GapElapsed(events);
    HandleEvents(events);
}

void SerialEngine::ResetReader() {
    reader_.Reset();
    gapTimer_.stop();
}

void SerialEngine::HandleEvents(std::vector<FrameEvent>& events) {
    bool stored = false;
    for (FrameEvent& ev : events) {
        switch (ev.kind) {
        case FrameEvent::Kind::Ack:
            scheduler_.Acknowledged(); // an ACK nobody waits for is ignored
            break;
        case FrameEvent::Kind::Nack:
            // The frame goes out again when its ACK wait is over.
            indicators_.Light(TrafficIndicators::RXNACK);
            Monitor(1, QStringLiteral("RX: $FA"));
            break;
        case FrameEvent::Kind::Frame: {
            const int slot = rx_.FindFree();
            if (slot == NoSlot)
                break; // the reader asked first; cannot happen
            RxSlot& r = rx_[slot];
            r.message = ev.message;
            r.Handled = false;
            r.Full = true;
            indicators_.Light(TrafficIndicators::TXACK);
            // Every stored frame is ACKed at once, before it is dispatched.
            WriteByte(ACK);
            Monitor(2, ev.Text());
            Monitor(2, QStringLiteral("TX: $F9"));
            stored = true;
            break;
        }
        case FrameEvent::Kind::BadCrc:
            indicators_.Light(TrafficIndicators::TXNACK);
            WriteByte(NACK);
            // Service mode always shows CRC failures.
            Monitor(ServiceMode() ? 0 : 1, ev.Text());
            Monitor(1, QStringLiteral("TX: $FA"));
            break;
        default:
            indicators_.Light(TrafficIndicators::RXFault);
            Monitor(0, ev.Text());
            break;
        }
    }
    // Dispatch runs once, after all events, so a chunk holding several frames is stored in full
    // first.
    if (stored)
        HandleData();
}

void SerialEngine::OnLineFailed(const QString& reason) {
    Monitor(0, PortName() + QStringLiteral(": ") + reason);
    // The partial frame is dropped, then the scheduler lets go of the frame in flight, and only
    // then does the link react.
    ResetReader();
    scheduler_.DropInFlight();
    link_.LineFailed();
}

// ---------------------------------------------------------------- dispatch

void SerialEngine::HandleData() {
    for (int slot = 1; slot <= SlotCount; ++slot) {
        RxSlot& r = rx_[slot];
        if (!r.Full || r.Handled)
            continue;
        // The slot counts as taken while Dispatch and the signals it emits run.
        r.Handled = true;
        if (!Dispatch(r)) {
            // The login answer found no transmit slot: try again later.
            r.Handled = false;
            // The pass stops here, so later slots wait too and keep their slot order when the
            // timer calls HandleData again.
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
        // first is true only for the first report after start-up or after ClearFirmwareInfo.
        const bool first = !firmware_.valid;
        firmware_ = {true, m.Data[2], m.Data[3], m.Data[4], m.Data[5]};
        Q_EMIT FirmwareInfoReceived(firmware_, first);
        break;
    }
    case Cmd::SystemStatus: {
        // A report answers the oldest status request still due. The
        // server's own poll is answered to the server alone: clients that
        // did not ask do not hear it. A client's, or one nobody asked for,
        // goes to every client, as all of them follow the status.
        const std::optional<ClientId> requester = scheduler_.ReadAnswered(m);
        if (requester)
            Q_EMIT ReadAnswerRouted(m, *requester);
        if (!requester || *requester != 0)
            Relay(m);
        break;
    }
    case Cmd::Unknown8E:
    case Cmd::DisplayFirmwareInfo:
        Relay(m);
        break;
    case Cmd::ReadAnswer:
    case Cmd::DisplayReadAnswer:
        RouteReadAnswer(m);
        break;
    case Cmd::Alive:
        if (State() != LinkState::ConnectedToLimiter) {
            // A new connection: its firmware is asked for again.
            ClearFirmwareInfo();
            QueueMessage(LimiterMessage::Make({Cmd::RequestFirmware}), Origin::Server);
        }
        link_.AliveReceived();
        Relay(m);
        break;
    case Cmd::Login2: {
        // The login answer is queued as the link's own message. With no free slot, Dispatch fails
        // and HandleData retries later.
        const int txSlot = FindFreeTXMessageSlot(Origin::Link);
        if (txSlot == NoSlot)
            return false;
        uint8_t r1 = 0, r2 = 0;
        // ItIsIResult derives the two answer bytes from Data[2] and Data[3] of the received
        // message.
        ItIsIResult(m.Data[2], m.Data[3], r1, r2);
        CommitTxSlot(txSlot, LimiterMessage::Make({Cmd::Login3, r1, r2}), Origin::Link, 0);
        break;
    }
    case Cmd::DisplayStatus:
        link_.AliveAnswered();
        Relay(m);
        link_.DisplayStatusReceived();
        break;
    default:
        Monitor(1, QStringLiteral("Received invalid message: ") + HexToString(m.Command()));
        // Any other command is reported and the link is told; the frame still counts as
        // dispatched.
        link_.UnexpectedCommand();
        break;
    }
    // Emitted for each frame that is dispatched, whatever its command; a Login2 still waiting for
    // a slot is not announced yet.
    Q_EMIT FrameDispatched(m);
    return true;
}

// A read answer goes to the client whose read it answers (the oldest
// outstanding read of the same count, bank and address); the server's own
// reads are among those, with no client.
void SerialEngine::RouteReadAnswer(const LimiterMessage& m) {
    const std::optional<ClientId> requester = scheduler_.ReadAnswered(m);
    if (!requester) {
        // An answer with no matching read, such as one whose read has expired, goes to nobody.
        Monitor(1, QStringLiteral("Read answer without a read dropped: ") + FrameToLine(m));
        return;
    }
    Q_EMIT ReadAnswerRouted(m, *requester);
    // Requester 0 is the server's own read, so only the signal carries its answer.
    if (*requester != 0 && sink_)
        sink_->SendToNetworkClient(m, *requester);
}

} // namespace lmt::server
