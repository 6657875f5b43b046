#include "FirmwareSession.h"

#include "SerialLine.h"
#include <core/SerialEngine.h>
#include <core/audit/AuditTrail.h>

#include <utility>

namespace lmt::server {

FirmwareSession::FirmwareSession(SerialEngine& engine, Prompts& prompts, QObject* parent)
    : QObject(parent), engine_(engine), upload_(prompts) {
    // Once the engine has finished the step that found it.
    connect(&engine_, &SerialEngine::BootloaderFound, this, &FirmwareSession::OnBootloaderFound,
            Qt::QueuedConnection);
    connect(&upload_, &FirmwareUpload::Finished, this, [this](bool ok) {
        if (audit_)
            audit_->RecordFirmwareEnd(ok ? QStringLiteral("ok") : QStringLiteral("failed"),
                                      upload_.ErrorText());
        engine_.SetUploading(false);
        Q_EMIT Finished(ok);
    });
}

void FirmwareSession::OnBootloaderFound() {
    if (suspended_) {
        // Found while an upload from the menu has the line: the engine goes
        // back to searching when it gets the line back.
        fromBootloader_ = true;
        return;
    }
    if (!holdBootloader_) {
        engine_.EndBootloaderSession();
        return;
    }
    // The bootloader waits on this line: the engine leaves it alone until an
    // upload starts or the line is released.
    Suspend();
    fromBootloader_ = true;
    Q_EMIT BootloaderWaiting();
}

bool FirmwareSession::Start(const QString& path, FirmwareUpload::Options options) {
    if (starting_ || upload_.Running())
        return false;
    refusal_.clear();
    if (audit_ && !audit_->RecordFirmwareStart(path)) {
        refusal_ = QStringLiteral("the audit log cannot be written: ") + audit_->Problem();
        Release();
        Q_EMIT CouldNotBegin();
        return true;
    }
    path_ = path;
    options_ = options;
    starting_ = true;
    engine_.SetUploading(true);
    TakeLine();
    return true;
}

// The upload's reset is answered by an ACK: the engine hands the line over
// only between frames, so no ACK of its own can arrive afterwards and be
// taken for that one.
void FirmwareSession::TakeLine() {
    if (!suspended_ && engine_.WaitingForAck()) {
        quietWait_ = connect(&engine_, &SerialEngine::TxSlotFreed, this, [this] {
            if (engine_.WaitingForAck())
                return;
            disconnect(quietWait_);
            TakeLine();
        });
        return;
    }
    Suspend();
    starting_ = false;
    // The link as it is when the engine hands over the line.
    options_.LimiterConnected = engine_.State() == LinkState::ConnectedToLimiter;
    if (!upload_.UploadFile(path_, *line_, options_)) {
        if (audit_)
            audit_->RecordFirmwareEnd(QStringLiteral("not begun"), upload_.ErrorText());
        engine_.SetUploading(false);
        Release();
        Q_EMIT CouldNotBegin();
        return;
    }
    Q_EMIT Began();
}

void FirmwareSession::Suspend() {
    if (suspended_)
        return;
    line_ = engine_.SuspendForUpload();
    suspended_ = true;
}

void FirmwareSession::Release() {
    disconnect(quietWait_);
    starting_ = false;
    engine_.SetUploading(false); // nothing is uploaded once the line goes back
    if (!suspended_) {
        if (fromBootloader_) {
            fromBootloader_ = false;
            engine_.EndBootloaderSession();
        }
        return;
    }
    suspended_ = false;
    if (std::exchange(fromBootloader_, false))
        engine_.EndBootloaderSession(); // resumes the engine too
    else
        engine_.ResumeAfterUpload();
}

} // namespace lmt::server
