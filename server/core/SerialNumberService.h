#pragma once

#include "LimiterMessage.h"

#include <QObject>

#include <optional>

namespace lmt::server {

class AuditTrail;
class SerialEngine;

// The limiter's serial number as the server knows it: read by the server
// itself (service mode reads it once the firmware info of a new connection
// is in), taken from a client's read of the same address as it passes,
// erased and stored, and forgotten when the link is lost. An answer of
// FF FF FF to the server's own read means the limiter has none yet.
class SerialNumberService : public QObject {
    Q_OBJECT
public:
    explicit SerialNumberService(SerialEngine& engine, QObject* parent = nullptr);

    // The writes are recorded there before they are queued (and not queued
    // when the record must be and cannot be written).
    void SetAudit(AuditTrail* audit) { audit_ = audit; }

    // Queues the server's own read. Returns the engine's ticket.
    quint64 Request();
    // Writes FF FF FF and forgets the number; only while connected to the
    // limiter (0 otherwise).
    quint64 Erase();
    // Writes a new number (high byte first) and keeps it.
    quint64 Store(quint32 number);

    std::optional<quint32> Number() const { return number_; }
    void Forget() { number_.reset(); }
    // A request for a new number is under way (the update service's).
    void SetRequestRunning(bool on) { requestRunning_ = on; }
    bool RequestRunning() const { return requestRunning_; }

    static bool IsSerialNumberAnswer(const LimiterMessage& m);

Q_SIGNALS:
    // The server's own read, shown in service mode.
    void SerialNumberRead(quint32 number);
    // The limiter has no serial number (FF FF FF): a new one is to be obtained.
    void NewSerialNumberNeeded();

private:
    // A serial-number answer reached the server; own: the server asked.
    void Answered(const LimiterMessage& answer, bool own);
    quint64 Write(uint8_t high, uint8_t middle, uint8_t low);

    SerialEngine& engine_;
    AuditTrail* audit_ = nullptr;
    std::optional<quint32> number_;
    bool requestRunning_ = false;
};

} // namespace lmt::server
