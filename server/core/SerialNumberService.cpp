/*
 * Keeps the limiter's three-byte serial number as the server knows it. The constructor subscribes
 * to the engine: the first firmware info in service mode triggers a read, every serial number
 * answer updates the cached number, and a lost link clears it. Reads, writes and erases are queued
 * through the engine and return its ticket; writes are recorded in the audit first.
 */
#include "SerialNumberService.h"

#include "Commands.h"
#include "MemoryMap.h"
#include <core/SerialEngine.h>
#include <core/audit/AuditTrail.h>

namespace lmt::server {

namespace {
// Used both as the 24-bit mask and as the value the limiter reports when it has no number.
constexpr quint32 NoNumber = 0xFFFFFF;
}

SerialNumberService::SerialNumberService(SerialEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
    connect(&engine_, &SerialEngine::FirmwareInfoReceived, this,
            [this](const FirmwareInfo&, bool first) {
                // A read is queued only for the first firmware info after a connect, and only when
                // no request for a new number is running.
                if (first && engine_.ServiceMode() && !requestRunning_)
                    Request();
            });
    connect(&engine_, &SerialEngine::ReadAnswerRouted, this,
            [this](const LimiterMessage& answer, ClientId requester) {
                if (IsSerialNumberAnswer(answer))
                    Answered(answer, requester == 0);
            });
    connect(&engine_, &SerialEngine::LinkStateChanged, this, [this](LinkState state) {
        if (state == LinkState::Lost)
            Forget();
    });
}

bool SerialNumberService::IsSerialNumberAnswer(const LimiterMessage& m) {
    const mem::WireAddress& serial = mem::SerialNumberOnWire;
    // The answer must match the read's size, bank and wire address in Data[2..5]; the value
    // follows in Data[6..8].
    return m.Command() == Cmd::ReadAnswer && m.Length >= 8 && m.Data[2] == mem::SerialNumber.size &&
           m.Data[3] == serial.bank && m.Data[4] == serial.high && m.Data[5] == serial.low;
}

quint64 SerialNumberService::Request() {
    const mem::WireAddress& serial = mem::SerialNumberOnWire;
    return engine_.QueueMessage(LimiterMessage::Make({Cmd::Read, uint8_t(mem::SerialNumber.size),
                                                      serial.bank, serial.high, serial.low}),
                                Origin::Server);
}

quint64 SerialNumberService::Write(uint8_t high, uint8_t middle, uint8_t low) {
    const mem::WireAddress& serial = mem::SerialNumberOnWire;
    const LimiterMessage message =
        LimiterMessage::Make({Cmd::Write, uint8_t(mem::SerialNumber.size), serial.bank, serial.high,
                              serial.low, high, middle, low});
    // When the audit record cannot be written, 0 is returned and nothing is queued.
    if (audit_ && !audit_->RecordFrame(QLatin1String(audit::LocalPeer), {}, {}, message,
                                       QStringLiteral("serial number")))
        return 0;
    // Queued as a link message with the server's reserve: it goes out before
    // the clients' requests but never takes the link's last slots.
    return engine_.QueueMessage(message, Origin::Link, 0, Origin::Server);
}

quint64 SerialNumberService::Erase() {
    if (engine_.State() != LinkState::ConnectedToLimiter)
        return 0;
    number_.reset();
    return Write(0xFF, 0xFF, 0xFF);
}

quint64 SerialNumberService::Store(quint32 number) {
    // Only the low 24 bits are kept and written: 0x12345678 stores 0x345678 and writes 0x34, 0x56,
    // 0x78.
    number_ = number & NoNumber;
    return Write(uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number));
}

void SerialNumberService::Answered(const LimiterMessage& answer, bool own) {
    const quint32 value =
        (quint32(answer.Data[6]) << 16) | (quint32(answer.Data[7]) << 8) | answer.Data[8];
    if (!own) {
        // A client's read only updates the cache and emits nothing, even when it reads FF FF FF.
        number_ = value; // a client's read of it, on its way to the client
        return;
    }
    // An empty number from the server's own read leaves the cached number unchanged.
    if (value == NoNumber) {
        Q_EMIT NewSerialNumberNeeded();
        return;
    }
    number_ = value;
    // The number is kept whatever the mode, but it is announced only in service mode.
    if (engine_.ServiceMode())
        Q_EMIT SerialNumberRead(value);
}

} // namespace lmt::server
