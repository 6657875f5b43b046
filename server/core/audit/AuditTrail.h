#pragma once

#include "LimiterMessage.h"
#include <core/audit/AuditLog.h>
#include <core/audit/AuditRecord.h>
#include <core/audit/MemoryShadow.h>

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

namespace lmt {
class Clock;
}

namespace lmt::server {

class MonitorHub;
class SerialEngine;

// The server's audit trail: who logged in, and everything that changed the
// limiter, each as a record of the chained log LMT9Audit.log beside the ini
// file. A frame that changes the device is recorded (on the disk) before it
// may go into the transmit queue. When the log cannot be written the server
// says so on both monitors (and so in syslog) and keeps relaying, unless the
// audit is required ([Audit] Required=TRUE): then writes are refused until a
// record can be written again. The records lost meanwhile are counted in an
// audit_gap record at the first that is written again.
//
// What a write replaced comes from what the server saw of the device: the
// read answers that passed it and the writes before (MemoryShadow).
class AuditTrail : public QObject {
    Q_OBJECT
public:
    AuditTrail(MonitorHub& monitors, const Clock& clock, QObject* parent = nullptr);
    ~AuditTrail() override;

    // The log in configDir. Nothing is written until the first record.
    void Open(const QString& configDir, bool required, AuditLog::Options options = {});
    bool IsOpen() const { return log_ != nullptr; }
    QString Path() const { return log_ ? log_->Path() : QString(); }
    bool Required() const { return required_; }

    // Read answers teach the shadow, a lost link forgets it, and a limiter
    // firmware version not seen before is recorded.
    void Observe(SerialEngine& engine);

    // Records an event. False when it could not be written and the audit is
    // required (the action it describes must not happen).
    bool Record(const QString& event, const QString& peer, const QString& rights,
                const QString& slot, const QJsonObject& details = {});
    // The server's own action (peer "local").
    bool RecordLocal(const QString& event, const QJsonObject& details = {});
    // A frame that changes the device, from a client or (peer "local") the
    // server itself, before it is queued. True: it may be queued.
    bool RecordFrame(const QString& peer, const QString& rights, const QString& slot,
                     const LimiterMessage& message, const QString& by = {});
    // A firmware file about to be uploaded: its size and SHA-256.
    bool RecordFirmwareStart(const QString& path);
    void RecordFirmwareEnd(const QString& result, const QString& error);

    // Required and the log cannot be written: writes are refused.
    bool WritesHeld() const { return required_ && !problem_.isEmpty(); }
    // Why the log cannot be written; empty while it can.
    const QString& Problem() const { return problem_; }
    // One line for the status displays.
    QString StatusText() const;

    const MemoryShadow& Shadow() const { return shadow_; }

    // The details of a frame as its record holds them (command, count, bank,
    // address, data and, when known, before).
    static QJsonObject FrameDetails(const LimiterMessage& message, const MemoryShadow& known);
    // A write or command record in words (for windows and the telemetry event).
    static QString Describe(const AuditRecord& record, const MemoryShadow& known);

Q_SIGNALS:
    // Every record written.
    void Recorded(const lmt::server::AuditRecord& record);
    // A frame that changes the device was recorded and goes on to it; what:
    // the change in words. The telemetry's settings_written event.
    void SettingsWritten(const lmt::server::AuditRecord& record, const QString& what);
    // The log became unwritable (problem) or writable again (empty).
    void ProblemChanged(const QString& problem);

private:
    AuditRecord Make(const QString& event, const QString& peer, const QString& rights,
                     const QString& slot, const QJsonObject& details) const;
    bool Write(AuditRecord& record);
    void Failed(const QString& error, const QString& time);
    void Monitor(int level, const QString& text);

    MonitorHub& monitors_;
    const Clock& clock_;
    std::unique_ptr<AuditLog> log_;
    bool required_ = false;
    QString problem_;
    QString failingSince_;
    qint64 lost_ = 0;
    MemoryShadow shadow_;
    QString lastFirmware_;
};

} // namespace lmt::server
