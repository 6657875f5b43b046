// The bootloader probe of service mode and the hand-over of the line to a
// firmware upload.
#include "SerialEngine.h"

#include "BootloaderProbe.h"
#include "MonitorHub.h"
#include "PortSearch.h"
#include "SerialLine.h"

namespace lmt::server {

// ---------------------------------------------------------------- bootloader

void SerialEngine::StartBootloaderProbe() {
    // Sending stops so that nothing goes out at the link's baud rate while the bootloader is
    // probed.
    sendTimer_.stop();
    probeFlag_ = 0;
    engineState_ = EngineState::Probing;
    SetStatusText(QStringLiteral("Locating bootloader:") + PortName());
    // If the port cannot be reopened at the probe rate, the probe ends at once as not found.
    if (!ports_->Reopen(BootloaderProbe::ProbeBaud)) {
        OnProbeFinished(false);
        return;
    }
    probe_->Start();
}

void SerialEngine::OnProbeFinished(bool found) {
    engineState_ = EngineState::Running;
    // The line goes back to the link's rate, and the reader drops any partial frame left from the
    // probe.
    ports_->Reopen(PortSearch::LinkBaud);
    reader_.Reset();
    if (found) {
        // Uploading stays set until EndBootloaderSession, so a frame given up meanwhile does not
        // take the link down.
        uploading_ = true;
        SetState(LinkState::ConnectedToLimiter);
        Arm(interval_);
        // The firmware session keeps the bootloader for an upload or lets it go.
        Q_EMIT BootloaderFound();
        return;
    }
    Arm(interval_);
}

void SerialEngine::EndBootloaderSession() {
    SetState(LinkState::Searching);
    uploading_ = false;
    // A suspended engine gets its line back through ResumeAfterUpload; otherwise sending is simply
    // rearmed.
    if (engineState_ == EngineState::Suspended)
        ResumeAfterUpload();
    else
        Arm(interval_);
}

// ---------------------------------------------------------------- upload hand-over

SerialLine* SerialEngine::SuspendForUpload() {
    // A stopped engine stays stopped after the upload; Running and Probing both resume as Running.
    resumeTo_ = engineState_ == EngineState::Stopped ? EngineState::Stopped : EngineState::Running;
    const bool probing = engineState_ == EngineState::Probing;
    engineState_ = EngineState::Suspended;
    sendTimer_.stop();
    aliveTimer_.stop();
    aliveAnswer_.stop();
    // Pending reads are cleared, so answers that arrive after the resume are logged and dropped.
    pendingReads_.Clear();
    gapTimer_.stop();
    dispatchRetry_.stop();
    ports_->StopRetry();
    if (probing)
        probe_->Stop();
    reader_.Reset();
    // A frame still awaiting its ACK is freed as not acknowledged, and waiting clients are told
    // that a slot is free.
    if (waitingForAck_) {
        waitingForAck_ = false;
        FreeTxSlot(currentSlot_, false);
        Q_EMIT TxSlotFreed();
    }
    return &line_;
}

void SerialEngine::ResumeAfterUpload() {
    if (engineState_ != EngineState::Suspended)
        return;
    engineState_ = resumeTo_;
    // If the upload left the line on another port, the port search adopts that name.
    if (!line_.Name().isEmpty() && line_.Name() != PortName())
        ports_->SetCurrent(line_.Name());
    reader_.Reset();
    // If the port cannot be reopened, a connected link is dropped and the search moves to the next
    // port.
    if (!ports_->Reopen(PortSearch::LinkBaud)) {
        Monitor(0, PortName() + QStringLiteral(": ") + line_.ErrorString());
        if (state_ == LinkState::ConnectedToLimiter || state_ == LinkState::ConnectedToDisplay)
            DropLink();
        ports_->SwitchToNext();
        return;
    }
    if (state_ == LinkState::ConnectedToLimiter || state_ == LinkState::ConnectedToDisplay)
        aliveTimer_.start();
    UpdateStatusText();
    // A searching link sends after the normal interval, a connected one after afterAckMs.
    Arm(state_ == LinkState::Searching ? interval_ : timing_.afterAckMs);
}

} // namespace lmt::server
