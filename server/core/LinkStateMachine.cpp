/*
 * Tracks the link's state and who owns the serial line, and turns each state into a send policy
 * for the transmit scheduler. The engine reports what it heard (alive answers, ACKs, given-up
 * frames, line failures) through the public methods; these move the state between Searching, the
 * two connected states and Lost, arm the scheduler and switch ports. The status timer turns Lost
 * back into Searching on its next tick. While connected, the alive timer queues a request, and a
 * one-shot timer catches alives that are ACKed but never answered. In service mode the scheduler's
 * idle signal alternates a login with a bootloader probe at its own baud rate; Suspend and Resume
 * hand the line to a firmware upload and take it back.
 */
#include "LinkStateMachine.h"

#include "Commands.h"
#include "LimiterMessage.h"
#include "SerialLine.h"
#include <core/BootloaderProbe.h>
#include <core/MonitorHub.h>
#include <core/PortSearch.h>
#include <core/TransmitScheduler.h>

namespace lmt::server {

namespace {
// Lost maps to Held, so nothing is sent between the link dropping and the status tick restarting
// the search.
SendPolicy PolicyFor(LinkState state) {
    switch (state) {
    case LinkState::Searching:
        return SendPolicy::Searching;
    case LinkState::ConnectedToLimiter:
    case LinkState::ConnectedToDisplay:
        return SendPolicy::Connected;
    case LinkState::Lost:
        break;
    }
    return SendPolicy::Held;
}
} // namespace

LinkStateMachine::LinkStateMachine(SerialLine& line, MonitorHub& monitors,
                                   TransmitScheduler& scheduler, const EngineTiming& timing,
                                   QObject* parent)
    : QObject(parent), line_(line), monitors_(monitors), scheduler_(scheduler), timing_(timing),
      ports_(new PortSearch(line, monitors, timing.portRetryMs, this)),
      probe_(new BootloaderProbe(line, timing.bootProbeTickMs, timing.bootProbeAttempts, this)) {
    // Each ACKed alive arms the answer timer once; an answer stops it, a timeout counts a miss.
    aliveAnswer_.setSingleShot(true);
    aliveTimer_.setInterval(timing_.aliveMs);
    statusTimer_.setInterval(timing_.statusMs);
    connect(&aliveTimer_, &QTimer::timeout, this, &LinkStateMachine::AliveTick);
    connect(&statusTimer_, &QTimer::timeout, this, &LinkStateMachine::StatusTick);
    connect(&aliveAnswer_, &QTimer::timeout, this, &LinkStateMachine::AliveAnswerMissed);
    connect(ports_, &PortSearch::Opened, this, &LinkStateMachine::OnPortOpened);
    connect(probe_, &BootloaderProbe::Finished, this, &LinkStateMachine::OnProbeFinished);
    connect(&scheduler_, &TransmitScheduler::SearchIdle, this, &LinkStateMachine::OnSearchIdle);
    // SetState ignores a state equal to the current one, so Start's Searching would never set the
    // policy; it is set here once.
    scheduler_.SetPolicy(PolicyFor(state_));
}

void LinkStateMachine::SetPortList(const QStringList& ports) {
    ports_->SetPorts(ports);
}
QStringList LinkStateMachine::PortList() const {
    return ports_->Ports();
}
QString LinkStateMachine::PortName() const {
    return ports_->Current();
}
bool LinkStateMachine::OpenFirstPort() {
    return ports_->OpenFirst();
}

void LinkStateMachine::Start() {
    // The owner goes first so the scheduler is already running when the search is armed.
    SetOwner(EngineState::Running);
    SetState(LinkState::Searching);
    scheduler_.RestartSearchPace();
    UpdateStatusText();
    statusTimer_.start();
    scheduler_.ArmNext();
}

void LinkStateMachine::Stop() {
    SetOwner(EngineState::Stopped);
    aliveTimer_.stop();
    aliveAnswer_.stop();
    statusTimer_.stop();
    ports_->StopRetry();
    probe_->Stop();
    scheduler_.ForgetReads();
    line_.Close();
}

void LinkStateMachine::RestartSearch() {
    SetState(LinkState::Searching);
    UpdateStatusText();
    scheduler_.ArmIfIdle();
}

// ---------------------------------------------------------------- state

void LinkStateMachine::SetState(LinkState state) {
    // An equal state neither resets the policy nor emits LinkStateChanged.
    if (state_ == state)
        return;
    state_ = state;
    scheduler_.SetPolicy(PolicyFor(state));
    Q_EMIT LinkStateChanged(state);
}

void LinkStateMachine::SetOwner(EngineState owner) {
    owner_ = owner;
    // Only Running passes true; Probing, Suspended and Stopped all pass false.
    scheduler_.SetRunning(owner == EngineState::Running);
}

void LinkStateMachine::SetStatusText(const QString& text) {
    // StatusChanged is emitted only when the text really changes.
    if (statusText_ == text)
        return;
    statusText_ = text;
    Q_EMIT StatusChanged(text);
}

void LinkStateMachine::UpdateStatusText() {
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
    // Lost keeps the previous text; StatusTick writes Disconnected when it moves to Searching.
    case LinkState::Lost:
        break;
    }
}

QString LinkStateMachine::StatusLine() const {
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

void LinkStateMachine::DropLink() {
    aliveTimer_.stop();
    aliveAnswer_.stop();
    aliveMisses_ = 0;
    scheduler_.ForgetReads();
    // The state becomes Lost before DropAll, so the scheduler already has the Held policy when it
    // drops its queue.
    SetState(LinkState::Lost);
    scheduler_.DropAll();
}

// ---------------------------------------------------------------- the device

void LinkStateMachine::AliveReceived() {
    // Only the first 8A after another state logs the port, records it for the later Disconnected
    // message and emits LinkConnected; repeated alives just refresh.
    if (state_ != LinkState::ConnectedToLimiter) {
        monitors_.LogMessage(QStringLiteral("Connected at port ") + PortName());
        connectedPort_ = PortName();
        Q_EMIT LinkConnected(PortName());
    }
    AliveAnswered();
    SetState(LinkState::ConnectedToLimiter);
    // A running alive timer keeps its phase.
    if (!aliveTimer_.isActive())
        aliveTimer_.start();
    UpdateStatusText();
}

void LinkStateMachine::DisplayStatusReceived() {
    // The port is recorded for the Disconnected message, but unlike AliveReceived nothing is
    // logged and LinkConnected is not emitted.
    if (state_ != LinkState::ConnectedToDisplay)
        connectedPort_ = PortName();
    SetState(LinkState::ConnectedToDisplay);
    if (!aliveTimer_.isActive())
        aliveTimer_.start();
    UpdateStatusText();
}

void LinkStateMachine::UnexpectedCommand() {
    if (state_ == LinkState::Searching)
        ports_->SwitchToNext();
}

void LinkStateMachine::FrameGivenUp() {
    // While uploading or holding a found bootloader, a given-up frame only arms the next one; the
    // link stays as it is.
    if (uploading_) {
        scheduler_.ArmNext();
        return;
    }
    if (Connected())
        DropLink();
    Q_EMIT ReceiveVoid();
    scheduler_.PaceByPolicy();
    // Outside service mode every frame given up while searching moves to the next port; in service
    // mode only the login queued just before a bootloader probe does, and frames given up in the
    // Login step keep the port.
    if (state_ == LinkState::Searching &&
        (!serviceMode_ || searchStep_ == SearchStep::Bootloader)) {
        if (!ports_->SwitchToNext())
            return; // no port now; the search resumes when one opens
    }
    scheduler_.ArmNext();
}

void LinkStateMachine::LineFailed() {
    if (Connected())
        DropLink();
    scheduler_.ForgetReads();
    Q_EMIT ReceiveVoid();
    if (owner_ == EngineState::Suspended || owner_ == EngineState::Stopped)
        return; // an upload owns the line and deals with it
    // A failure during the probe ends it and gives the line back to the link before the port is
    // closed and the next one tried.
    if (owner_ == EngineState::Probing) {
        probe_->Stop();
        SetOwner(EngineState::Running);
    }
    line_.Close();
    scheduler_.Halt();
    ports_->SwitchToNext();
}

void LinkStateMachine::OnPortOpened() {
    Q_EMIT LineReset();
    UpdateStatusText();
    // A frame already armed or waiting for its ACK keeps its timing; otherwise a search starts at
    // once and a connected link sends soon.
    if (!scheduler_.Armed() && !scheduler_.WaitingForAck()) {
        if (state_ == LinkState::Searching)
            scheduler_.ArmNext();
        else
            scheduler_.ArmSoon();
    }
}

// ---------------------------------------------------------------- search

void LinkStateMachine::OnSearchIdle() {
    if (state_ != LinkState::Searching)
        return;
    // Outside service mode each idle queues a login and a display status request together, so
    // either a limiter or a display unit can answer.
    if (!serviceMode_) {
        searchStep_ = SearchStep::Login;
        scheduler_.QueueMessage(LimiterMessage::Make({Cmd::Login}), Origin::Server);
        scheduler_.QueueMessage(LimiterMessage::Make({Cmd::DisplayGetStatus}), Origin::Server);
    } else if (searchStep_ == SearchStep::Login) {
        searchStep_ = SearchStep::Bootloader;
        scheduler_.QueueMessage(LimiterMessage::Make({Cmd::Login}), Origin::Server);
    } else {
        StartBootloaderProbe();
    }
}

void LinkStateMachine::StatusTick() {
    // While the probe has the line, the Locating bootloader text stays and Lost is not handled.
    if (owner_ == EngineState::Probing)
        return;
    if (state_ == LinkState::Lost) {
        // The port recorded when the link came up is named, falling back to the current one.
        const QString port = connectedPort_.isEmpty() ? PortName() : connectedPort_;
        monitors_.LogMessage(QStringLiteral("Disconnected from port ") + port);
        SetStatusText(QStringLiteral("Disconnected"));
        SetState(LinkState::Searching);
        scheduler_.ArmNext();
        return;
    }
    UpdateStatusText();
}

// ---------------------------------------------------------------- alive

void LinkStateMachine::AliveTick() {
    if (owner_ == EngineState::Suspended)
        return;
    // A limiter is kept with Alive, a display unit with a status request; Searching and Lost send
    // nothing.
    if (state_ == LinkState::ConnectedToLimiter)
        scheduler_.QueueMessage(LimiterMessage::Make({Cmd::Alive}), Origin::Link);
    else if (state_ == LinkState::ConnectedToDisplay)
        scheduler_.QueueMessage(LimiterMessage::Make({Cmd::DisplayGetStatus}), Origin::Link);
}

// A limiter that lost its login after a short power dip still ACKs every
// frame but answers nothing; only its silence to the alive tells. The answer
// is due once the alive is acknowledged.
void LinkStateMachine::FrameAcknowledged(uint8_t command) {
    const bool alive =
        (state_ == LinkState::ConnectedToLimiter && command == Cmd::Alive) ||
        (state_ == LinkState::ConnectedToDisplay && command == Cmd::DisplayGetStatus);
    // A running answer timer is not restarted, so its deadline counts from the ACK that started
    // it.
    if (alive && !aliveAnswer_.isActive())
        aliveAnswer_.start(timing_.aliveAnswerMs);
}

void LinkStateMachine::AliveAnswered() {
    aliveMisses_ = 0;
    aliveAnswer_.stop();
}

void LinkStateMachine::AliveAnswerMissed() {
    if (!Connected())
        return;
    // With aliveMissesToLose 2, the first timeout only counts and the second in a row drops the
    // link; any answer in between resets the count.
    if (++aliveMisses_ < timing_.aliveMissesToLose)
        return;
    const QString text = QStringLiteral("No answer to alive at port ") + PortName() +
                         QStringLiteral(": logging in again");
    monitors_.AddSerialLine(0, text);
    monitors_.LogMessage(text);
    // The frame in flight goes too; after DropLink the pace and the next frame follow the Held
    // policy of Lost.
    scheduler_.DropInFlight();
    DropLink();
    Q_EMIT ReceiveVoid();
    scheduler_.PaceByPolicy();
    scheduler_.ArmNext();
}

// ---------------------------------------------------------------- bootloader

void LinkStateMachine::StartBootloaderProbe() {
    // The step goes back to Login, so the next idle after the probe logs in first.
    searchStep_ = SearchStep::Login;
    SetOwner(EngineState::Probing);
    SetStatusText(QStringLiteral("Locating bootloader:") + PortName());
    // A port that will not reopen at the probe's baud rate counts as no bootloader found.
    if (!ports_->Reopen(BootloaderProbe::ProbeBaud)) {
        OnProbeFinished(false);
        return;
    }
    probe_->Start();
}

void LinkStateMachine::OnProbeFinished(bool found) {
    SetOwner(EngineState::Running);
    // The link baud rate comes back whether or not a bootloader answered.
    ports_->Reopen(PortSearch::LinkBaud);
    Q_EMIT LineReset();
    if (found) {
        // A found bootloader is treated as a connected limiter with Uploading set, so frames given
        // up while it waits do not drop the link.
        uploading_ = true;
        SetState(LinkState::ConnectedToLimiter);
        scheduler_.ArmNext();
        // The firmware session keeps the bootloader for an upload or lets it go.
        Q_EMIT BootloaderFound();
        return;
    }
    scheduler_.ArmNext();
}

void LinkStateMachine::EndBootloaderSession() {
    // Uploading is cleared and the search restarts; a suspended line is resumed, which reopens the
    // port and arms the search.
    SetState(LinkState::Searching);
    uploading_ = false;
    if (owner_ == EngineState::Suspended)
        Resume();
    else
        scheduler_.ArmNext();
}

// ---------------------------------------------------------------- upload hand-over

void LinkStateMachine::Suspend() {
    // A suspension taken while probing or running resumes as Running; only a stopped engine stays
    // stopped.
    resumeTo_ = owner_ == EngineState::Stopped ? EngineState::Stopped : EngineState::Running;
    // Read before SetOwner overwrites the owner, so the probe can still be stopped below.
    const bool probing = owner_ == EngineState::Probing;
    SetOwner(EngineState::Suspended);
    aliveTimer_.stop();
    aliveAnswer_.stop();
    scheduler_.ForgetReads();
    ports_->StopRetry();
    if (probing)
        probe_->Stop();
    scheduler_.DropInFlight();
}

void LinkStateMachine::Resume() {
    if (owner_ != EngineState::Suspended)
        return;
    SetOwner(resumeTo_);
    // When the line names a port other than the current one, that port becomes current before the
    // reopen.
    if (!line_.Name().isEmpty() && line_.Name() != PortName())
        ports_->SetCurrent(line_.Name());
    Q_EMIT LineReset();
    // If the port cannot be reopened at the link baud rate, the error is shown, a connected link
    // dropped and the next port tried.
    if (!ports_->Reopen(PortSearch::LinkBaud)) {
        monitors_.AddSerialLine(0, PortName() + QStringLiteral(": ") + line_.ErrorString());
        if (Connected())
            DropLink();
        ports_->SwitchToNext();
        return;
    }
    // Suspend stopped the alive timer; a connected link starts it again.
    if (Connected())
        aliveTimer_.start();
    UpdateStatusText();
    if (state_ == LinkState::Searching)
        scheduler_.ArmNext();
    else
        scheduler_.ArmSoon();
}

} // namespace lmt::server
