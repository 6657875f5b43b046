#include "SerialEngine.h"

#include "BootloaderProbe.h"
#include "Commands.h"
#include "Conversions.h"
#include "MonitorHub.h"
#include "PortSearch.h"
#include "SerialLine.h"
#include "SerialNumberService.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEngine, "lmt.server.engine")

namespace lmt::server {

namespace {
// Messages of the server itself that wait for a slot; more would mean the
// link is stuck, and further ones are dropped.
constexpr size_t kMaxDeferred = 64;

QString Fds(int free) {
    return QStringLiteral("FDS: ") + HexToString(uint8_t(free)) + HexToString(uint8_t(SlotCount));
}
} // namespace

SerialEngine::SerialEngine(SerialLine& line, MonitorHub& monitors, EngineTiming timing,
                           QObject* parent)
    : QObject(parent), line_(line), monitors_(monitors), timing_(timing),
      ports_(new PortSearch(line, monitors, timing.portRetryMs, this)),
      probe_(new BootloaderProbe(line, timing.bootProbeTickMs, timing.bootProbeAttempts, this)),
      indicators_(timing.indicatorTickMs), reader_([this] { return rx_.FindFree() != NoSlot; }),
      pendingReads_(timing.answerWindowMs), serials_(new SerialNumberService(*this, this)) {
    clock_.start();
    sendTimer_.setSingleShot(true);
    aliveAnswer_.setSingleShot(true);
    gapTimer_.setSingleShot(true);
    dispatchRetry_.setSingleShot(true);
    aliveTimer_.setInterval(timing_.aliveMs);
    statusTimer_.setInterval(timing_.statusMs);
    interval_ = timing_.searchStartMs;

    connect(&sendTimer_, &QTimer::timeout, this, &SerialEngine::SendTimerTimer);
    connect(&aliveTimer_, &QTimer::timeout, this, &SerialEngine::AliveTick);
    connect(&statusTimer_, &QTimer::timeout, this, &SerialEngine::StatusTick);
    connect(&gapTimer_, &QTimer::timeout, this, &SerialEngine::OnGap);
    connect(&dispatchRetry_, &QTimer::timeout, this, &SerialEngine::HandleData);
    connect(&aliveAnswer_, &QTimer::timeout, this, &SerialEngine::AliveAnswerMissed);
    connect(&line_, &SerialLine::ReadyRead, this, &SerialEngine::OnReadyRead);
    connect(&line_, &SerialLine::Failed, this, &SerialEngine::OnLineFailed);
    connect(ports_, &PortSearch::Opened, this, &SerialEngine::OnPortOpened);
    connect(probe_, &BootloaderProbe::Finished, this, &SerialEngine::OnProbeFinished);
    connect(this, &SerialEngine::TxSlotFreed, this, &SerialEngine::DrainDeferred);
}

SerialEngine::~SerialEngine() = default;

void SerialEngine::SetPortList(const QStringList& ports) {
    ports_->SetPorts(ports);
}
QStringList SerialEngine::PortList() const {
    return ports_->Ports();
}
QString SerialEngine::PortName() const {
    return ports_->Current();
}

bool SerialEngine::OpenFirstPort() {
    return ports_->OpenFirst();
}

void SerialEngine::Start() {
    engineState_ = EngineState::Running;
    SetState(LinkState::Searching);
    interval_ = timing_.searchStartMs;
    UpdateStatusText();
    statusTimer_.start();
    Arm(interval_);
}

void SerialEngine::Stop() {
    engineState_ = EngineState::Stopped;
    sendTimer_.stop();
    aliveTimer_.stop();
    aliveAnswer_.stop();
    statusTimer_.stop();
    gapTimer_.stop();
    dispatchRetry_.stop();
    ports_->StopRetry();
    probe_->Stop();
    pendingReads_.Clear();
    line_.Close();
}

void SerialEngine::RestartSearch() {
    SetState(LinkState::Searching);
    UpdateStatusText();
    if (!waitingForAck_ && !sendTimer_.isActive())
        Arm(interval_);
}

void SerialEngine::Monitor(int level, const QString& text) {
    monitors_.AddSerialLine(level, text);
}

// ---------------------------------------------------------------- state

void SerialEngine::SetState(LinkState state) {
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT LinkStateChanged(state);
}

void SerialEngine::SetStatusText(const QString& text) {
    if (statusText_ == text)
        return;
    statusText_ = text;
    Q_EMIT StatusChanged(text);
}

void SerialEngine::UpdateStatusText() {
    switch (state_) {
    case LinkState::Searching:
        SetStatusText(QStringLiteral("Looking for LMT9:") + PortName());
        break;
    case LinkState::ConnectedToLimiter:
        SetStatusText(QStringLiteral("Connected to LMT:") + PortName());
        break;
    case LinkState::ConnectedToDisplay:
        SetStatusText(QStringLiteral("Conn. to Display:") + PortName());
        break;
    case LinkState::Lost:
        break;
    }
}

QString SerialEngine::StatusLine() const {
    switch (state_) {
    case LinkState::Searching:
        return QStringLiteral("Not connected to the LMT9");
    case LinkState::ConnectedToLimiter:
        return QStringLiteral("Connected to the LMT9 at port ") + PortName();
    case LinkState::ConnectedToDisplay:
        return QStringLiteral("Connected to the display at port ") + PortName();
    case LinkState::Lost:
        return QStringLiteral("Disconnected from the LMT9");
    }
    return {};
}

bool SerialEngine::LampLit(TrafficIndicators::Lamp lamp) const {
    if (lamp == TrafficIndicators::TXFault && state_ == LinkState::Searching)
        return false;
    return indicators_.Lit(lamp);
}

void SerialEngine::SetServiceMode(bool on) {
    serviceMode_ = on;
    monitors_.SetServiceMode(on);
}

// ---------------------------------------------------------------- queue

int SerialEngine::FindFreeTXMessageSlot(Origin origin) {
    const int slot = tx_.FindFree(origin);
    if (slot != NoSlot && sink_)
        sink_->SendToNetworkClientsProtocol(Fds(tx_.FreeCount() - 1));
    return slot;
}

void SerialEngine::CommitTxSlot(int slot, LimiterMessage message, Origin origin, ClientId requester,
                                quint64 ticket) {
    CalculateCRC(message);
    tx_.Fill(slot, message, origin, requester, ticket);
    Kick();
}

quint64 SerialEngine::QueueMessage(LimiterMessage message, Origin origin, ClientId requester,
                                   std::optional<Origin> reserve) {
    const quint64 ticket = ++nextTicket_;
    const Origin cls = reserve.value_or(origin);
    if (deferred_.empty()) {
        const int slot = FindFreeTXMessageSlot(cls);
        if (slot != NoSlot) {
            CommitTxSlot(slot, message, origin, requester, ticket);
            return ticket;
        }
    }
    if (deferred_.size() >= kMaxDeferred) {
        qCWarning(lcEngine) << "transmit queue stuck; message" << Qt::hex << message.Command()
                            << "dropped";
        Q_EMIT MessageFinished(ticket, false);
        return ticket;
    }
    deferred_.push_back({message, origin, requester, cls, ticket});
    return ticket;
}

void SerialEngine::DrainDeferred() {
    while (!deferred_.empty()) {
        const int slot = FindFreeTXMessageSlot(deferred_.front().reserve);
        if (slot == NoSlot)
            return;
        const Deferred d = deferred_.front();
        deferred_.pop_front();
        CommitTxSlot(slot, d.message, d.origin, d.requester, d.ticket);
    }
}

void SerialEngine::FreeTxSlot(int slot, bool acknowledged) {
    TxSlot& s = tx_[slot];
    if (!s.InUse)
        return;
    s.InUse = false;
    if (s.ticket)
        Q_EMIT MessageFinished(s.ticket, acknowledged);
}

// ---------------------------------------------------------------- scheduler

void SerialEngine::Arm(int ms) {
    if (engineState_ != EngineState::Running)
        return;
    sendTimer_.start(ms);
}

// A message was queued: an idle scheduler sends it at once instead of
// waiting for its next tick.
void SerialEngine::Kick() {
    if (engineState_ != EngineState::Running || waitingForAck_)
        return;
    if (state_ == LinkState::ConnectedToLimiter || state_ == LinkState::ConnectedToDisplay) {
        if (!sendTimer_.isActive() || sendTimer_.remainingTime() > timing_.afterAckMs)
            sendTimer_.start(timing_.afterAckMs);
    }
}

// Connected: the next message in the send order.
void SerialEngine::SendNextConnected() {
    const int slot = sendOrder_.Next(tx_);
    if (slot == NoSlot)
        return;
    retryCount_ = 0;
    SendMessageToLMT(slot);
}

void SerialEngine::SendTimerTimer() {
    if (engineState_ != EngineState::Running || !line_.IsOpen())
        return;
    if (waitingForAck_) {
        SendMessageToLMT(currentSlot_);
        return;
    }
    if (state_ == LinkState::ConnectedToLimiter || state_ == LinkState::ConnectedToDisplay) {
        SendNextConnected();
        return;
    }
    bool freed = false;
    for (Origin origin : {Origin::Link, Origin::Client, Origin::Server}) {
        for (int slot = 1; slot <= SlotCount; ++slot) {
            TxSlot& s = tx_[slot];
            if (!s.InUse || s.origin != origin)
                continue;
            const uint8_t cmd = s.message.Command();
            switch (state_) {
            case LinkState::ConnectedToLimiter:
            case LinkState::ConnectedToDisplay:
                break; // handled above
            case LinkState::Searching:
                if (cmd == Cmd::Login || cmd == Cmd::Login3 || cmd == Cmd::DisplayGetStatus) {
                    retryCount_ = 0;
                    SendMessageToLMT(slot);
                    for (int other = 1; other <= SlotCount; ++other) {
                        const uint8_t c = tx_[other].message.Command();
                        if (other != slot && tx_[other].InUse &&
                            (c == Cmd::Login || c == Cmd::Login3))
                            FreeTxSlot(other, false);
                    }
                    Q_EMIT TxSlotFreed();
                    return;
                }
                // Only the login and the display probe go out while searching.
                FreeTxSlot(slot, false);
                freed = true;
                break;
            case LinkState::Lost:
                break;
            }
        }
    }
    if (freed)
        Q_EMIT TxSlotFreed();

    if (state_ != LinkState::Searching)
        return;
    if (!serviceMode_) {
        probeFlag_ = 0;
        QueueMessage(LimiterMessage::Make({Cmd::Login}), Origin::Server);
        QueueMessage(LimiterMessage::Make({Cmd::DisplayGetStatus}), Origin::Server);
    } else if (probeFlag_ == 0) {
        probeFlag_ = 1;
        QueueMessage(LimiterMessage::Make({Cmd::Login}), Origin::Server);
    } else {
        StartBootloaderProbe();
        return;
    }
    Arm(interval_);
}

void SerialEngine::SendMessageToLMT(int slot) {
    ++retryCount_;
    if (retryCount_ > timing_.transmissions) {
        GiveUp();
        return;
    }
    sendTimer_.stop();
    waitingForAck_ = true;
    currentSlot_ = slot;
    const TxSlot& s = tx_[slot];
    const LimiterMessage& m = s.message;

    const QString trace = TransmitTrace(m);

    // The first transmission notes the read; a repeat is the same request.
    if (retryCount_ == 1 && PendingReads::IsRead(m) &&
        pendingReads_.Sent(m, s.requester, clock_.elapsed()))
        Monitor(0, QStringLiteral("Too many reads unanswered: the oldest is forgotten"));
    if (line_.Write(EncodeFrame(m)) < 0) {
        OnLineFailed(line_.ErrorString());
        return;
    }
    Monitor(2, trace);
    indicators_.Light(TrafficIndicators::TX);
    Arm(timing_.ackWaitMs);
}

void SerialEngine::GiveUp() {
    indicators_.Light(TrafficIndicators::TXFault);
    waitingForAck_ = false;
    FreeTxSlot(currentSlot_, false);
    Q_EMIT TxSlotFreed();
    if (uploading_) {
        Arm(interval_);
        return;
    }
    if (state_ == LinkState::ConnectedToLimiter || state_ == LinkState::ConnectedToDisplay)
        DropLink();
    rx_.ClearAll();
    interval_ = state_ == LinkState::Searching ? timing_.searchIntervalMs : timing_.afterAckMs;
    if (state_ == LinkState::Searching && (!serviceMode_ || probeFlag_ == 1)) {
        if (!ports_->SwitchToNext())
            return; // no port now; the search resumes when one opens
    }
    Arm(interval_);
}

void SerialEngine::DropLink() {
    aliveTimer_.stop();
    aliveAnswer_.stop();
    aliveMisses_ = 0;
    pendingReads_.Clear();
    SetState(LinkState::Lost);
    for (int slot = 1; slot <= SlotCount; ++slot)
        FreeTxSlot(slot, false);
    serials_->Forget();
    Q_EMIT TxSlotFreed();
}

void SerialEngine::AliveTick() {
    if (engineState_ == EngineState::Suspended)
        return;
    if (state_ == LinkState::ConnectedToLimiter)
        QueueMessage(LimiterMessage::Make({Cmd::Alive}), Origin::Link);
    else if (state_ == LinkState::ConnectedToDisplay)
        QueueMessage(LimiterMessage::Make({Cmd::DisplayGetStatus}), Origin::Link);
}

void SerialEngine::StatusTick() {
    if (engineState_ == EngineState::Probing)
        return;
    if (state_ == LinkState::Lost) {
        const QString port = connectedPort_.isEmpty() ? PortName() : connectedPort_;
        monitors_.LogMessage(QStringLiteral("Disconnected from port ") + port);
        SetStatusText(QStringLiteral("Disconnected"));
        SetState(LinkState::Searching);
        Arm(interval_);
        return;
    }
    UpdateStatusText();
}

// ---------------------------------------------------------------- alive health

// A limiter that lost its login after a short power dip still ACKs every
// frame but answers nothing; only its silence to the alive tells. The answer
// is due once the alive is acknowledged.
void SerialEngine::AliveAcknowledged(const LimiterMessage& m) {
    const bool alive =
        (state_ == LinkState::ConnectedToLimiter && m.Command() == Cmd::Alive) ||
        (state_ == LinkState::ConnectedToDisplay && m.Command() == Cmd::DisplayGetStatus);
    if (alive && !aliveAnswer_.isActive())
        aliveAnswer_.start(timing_.aliveAnswerMs);
}

void SerialEngine::AliveAnswered() {
    aliveMisses_ = 0;
    aliveAnswer_.stop();
}

void SerialEngine::AliveAnswerMissed() {
    if (state_ != LinkState::ConnectedToLimiter && state_ != LinkState::ConnectedToDisplay)
        return;
    if (++aliveMisses_ < timing_.aliveMissesToLose)
        return;
    const QString text = QStringLiteral("No answer to alive at port ") + PortName() +
                         QStringLiteral(": logging in again");
    Monitor(0, text);
    monitors_.LogMessage(text);
    if (waitingForAck_) {
        waitingForAck_ = false;
        FreeTxSlot(currentSlot_, false);
    }
    DropLink();
    rx_.ClearAll();
    interval_ = timing_.afterAckMs;
    Arm(interval_);
}

// ---------------------------------------------------------------- receive

void SerialEngine::WriteByte(uint8_t b) {
    line_.Write(QByteArray(1, char(b)));
}

void SerialEngine::OnReadyRead() {
    if (engineState_ == EngineState::Suspended || engineState_ == EngineState::Probing ||
        !line_.IsOpen())
        return;
    const QByteArray bytes = line_.ReadAll();
    if (bytes.isEmpty())
        return;
    if (bytes.contains(char(SOF)))
        indicators_.Light(TrafficIndicators::RX);
    std::vector<FrameEvent> events;
    reader_.Feed(bytes, events);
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

void SerialEngine::HandleEvents(std::vector<FrameEvent>& events) {
    bool stored = false;
    for (FrameEvent& ev : events) {
        switch (ev.kind) {
        case FrameEvent::Kind::Ack:
            if (!waitingForAck_)
                break;
            waitingForAck_ = false;
            AliveAcknowledged(tx_[currentSlot_].message);
            FreeTxSlot(currentSlot_, true);
            indicators_.Light(TrafficIndicators::RXACK);
            if (sink_)
                sink_->SendToNetworkClientsProtocol(Fds(tx_.FreeCount()));
            Monitor(2, QStringLiteral("RX: $F9"));
            interval_ =
                state_ == LinkState::Searching ? timing_.searchIntervalMs : timing_.afterAckMs;
            Arm(interval_);
            Q_EMIT TxSlotFreed();
            break;
        case FrameEvent::Kind::Nack:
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
            Monitor(serviceMode_ ? 0 : 1, ev.Text());
            Monitor(1, QStringLiteral("TX: $FA"));
            break;
        default:
            indicators_.Light(TrafficIndicators::RXFault);
            Monitor(0, ev.Text());
            break;
        }
    }
    if (stored)
        HandleData();
}

// ---------------------------------------------------------------- port events

void SerialEngine::OnLineFailed(const QString& reason) {
    const QString port = PortName();
    Monitor(0, port + QStringLiteral(": ") + reason);
    gapTimer_.stop();
    reader_.Reset();
    if (waitingForAck_) {
        waitingForAck_ = false;
        FreeTxSlot(currentSlot_, false);
    }
    if (state_ == LinkState::ConnectedToLimiter || state_ == LinkState::ConnectedToDisplay)
        DropLink();
    pendingReads_.Clear();
    rx_.ClearAll();
    Q_EMIT TxSlotFreed();
    if (engineState_ == EngineState::Suspended || engineState_ == EngineState::Stopped)
        return; // an upload owns the line and deals with it
    if (engineState_ == EngineState::Probing) {
        probe_->Stop();
        engineState_ = EngineState::Running;
    }
    line_.Close();
    sendTimer_.stop();
    if (ports_->SwitchToNext())
        return;
}

void SerialEngine::OnPortOpened() {
    reader_.Reset();
    gapTimer_.stop();
    UpdateStatusText();
    if (!sendTimer_.isActive() && !waitingForAck_)
        Arm(state_ == LinkState::Searching ? interval_ : timing_.afterAckMs);
}

} // namespace lmt::server
