#pragma once

#include <core/firmware/FirmwareUpload.h>

#include <QObject>
#include <QString>

namespace lmt {
class Prompts;
class SerialLine;
} // namespace lmt

namespace lmt::server {

class AuditTrail;
class SerialEngine;

// One firmware upload over the engine's serial line, without windows: waits
// until no frame of the engine waits for its ACK, takes the line, runs the
// upload and gives the line back. It also keeps a bootloader that service
// mode found, for whoever is there to upload into it; where nobody is (the
// headless service), the engine goes back to searching at once. The desktop
// and `lmtserver --upload-firmware` both drive it.
class FirmwareSession : public QObject {
    Q_OBJECT
public:
    FirmwareSession(SerialEngine& engine, Prompts& prompts, QObject* parent = nullptr);

    // Whether a bootloader found in service mode is kept waiting
    // (BootloaderWaiting) or let go at once.
    void SetHoldBootloader(bool hold) { holdBootloader_ = hold; }
    // Each upload's start (file and SHA-256) and end are recorded there; an
    // upload whose start must be and cannot be recorded does not begin.
    void SetAudit(AuditTrail* audit) { audit_ = audit; }
    // Why the last Start could not begin for the audit's sake; empty otherwise.
    const QString& Refusal() const { return refusal_; }

    // Takes the line as soon as the engine is between frames and uploads the
    // file. False when an upload is already on its way. Otherwise either
    // Began or CouldNotBegin follows; after Began, Finished.
    bool Start(const QString& path, FirmwareUpload::Options options);
    // Gives the line back to the engine: after Finished, or instead of an
    // upload into a kept bootloader. Nothing happens while it is not held.
    void Release();

    // The engine's line is in our hands.
    bool HoldsLine() const { return suspended_; }
    bool Starting() const { return starting_; }
    FirmwareUpload& Upload() { return upload_; }

Q_SIGNALS:
    // A bootloader answered in service mode and the line is held for it:
    // Start (it answered on the line's port) or Release.
    void BootloaderWaiting();
    void Began();
    // The file could not be opened or the user cancelled: the line is back.
    void CouldNotBegin();
    // The upload is over; ok only when the device confirmed it. The line is
    // still held until Release.
    void Finished(bool ok);

private:
    void OnBootloaderFound();
    void TakeLine();
    void Suspend();

    SerialEngine& engine_;
    AuditTrail* audit_ = nullptr;
    QString refusal_;
    SerialLine* line_ = nullptr; // handed over by the engine while suspended_
    FirmwareUpload upload_;
    QString path_;
    FirmwareUpload::Options options_;
    QMetaObject::Connection quietWait_;
    bool holdBootloader_ = false;
    bool suspended_ = false;
    bool fromBootloader_ = false; // Release ends the engine's bootloader session
    bool starting_ = false;
};

} // namespace lmt::server
