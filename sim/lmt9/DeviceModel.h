#pragma once

#include "LimiterMessage.h"

#include <QObject>
#include <QString>

namespace lmt::sim {

// A device behind the serial link: takes the messages the link accepted and
// answers with messages of its own. The limiter and its display unit are two.
class DeviceModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void Handle(const LimiterMessage& message) = 0;
    // Power returns (start-up or the end of an unplug): state of a fresh start.
    virtual void PowerUp() = 0;
    // One line for the "status" command.
    virtual QString Describe() const = 0;
    // The level its microphone hears, from the "mic" command.
    virtual void SetMicLevel(double dbA) = 0;

signals:
    void Answer(const lmt::LimiterMessage& message);
    // Something worth a line on standard output ("LOGIN accepted", ...).
    void Notice(const QString& text);
    // The limiter was told to reset (80): its bootloader listens next.
    void ResetRequested();
};

// A message from its payload bytes (command first); the CRC is computed.
LimiterMessage MakeMessage(const uint8_t* payload, int length);

} // namespace lmt::sim
