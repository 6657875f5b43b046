#pragma once

#include "DeviceInfo.h"
#include "LimiterStatus.h"
#include "MemoryRoutes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace lmt::client {

class ReceiveSlots;

// What a display status message (95) reported; a short message carries only
// its first fields, and only those change the display status record.
struct DisplayStatusReport {
    std::optional<int> stateCode; // 1 no data, 2 microphone, 4 LMT linked, 8 LED test
    std::optional<bool> microphoneConnected;
    int valueCount = 0; // how many of `values` the message carried
    std::array<uint8_t, 4> values{};

    // Copies the fields the message carried into the record.
    void ApplyTo(DisplayStatusRecord& record) const;
};

// One message from a device taken apart: what arrived, with the values the
// client acts on. Decoding changes nothing; the client core applies it.
struct Arrival {
    enum class Kind {
        Nothing,         // too short to act on: dropped
        Alive,           // 8A
        LimiterFirmware, // 84: `firmware`
        DisplayFirmware, // 93: `firmware`
        LimiterStatus,   // 86: `status`, `verdict`
        DisplayStatus,   // 95: `display`
        MemoryAnswer,    // 89 with a row of the routing table: `answer`, `memoryRoute`
        IllegalAnswer,   // 89 that does not fit the message or no row: `answer` if it fits
        DisplayAnswer,   // 9C: `answer`, `displayRoute`
        UnknownData,     // any other command
    };
    Kind kind = Kind::Nothing;
    FirmwareVersion firmware{};
    LimiterStatus status{};
    StatusVerdict verdict{};
    DisplayStatusReport display{};
    std::optional<MemoryAnswer> answer;
    MemoryRoute memoryRoute = MemoryRoute::Illegal;
    DisplayRoute displayRoute = DisplayRoute::Dropped;
    QString dump; // the payload as tokens, for the service-mode boxes
};

// Takes one message apart (the commands the client knows: 84, 86, 89, 8A, 93,
// 95, 9C).
Arrival DecodeArrival(const LimiterMessage& message);

// ProcessRXMessages: takes every filled receive slot apart and, one way, for
// each message: hands it with what it says to the client core, which acts on
// it (`apply`); routes a memory answer to the consumers registered for its row
// of the routing table; and tells the core that the consumers have had it
// (`announce`), so that observers see a message after everyone acting on it.
//
// A consumer is a dialog's data-arrival procedure for one row: `active` says
// whether it wants data now (its dialog is visible, or its read is running),
// `deliver` takes the answer. Within a row, every active consumer gets the
// answer, in the order they registered; with none active the answer is
// dropped. A consumer goes away with its context object.
class Dispatcher {
public:
    using Active = std::function<bool()>;
    using Deliver = std::function<void(const MemoryAnswer&)>;
    using Apply = std::function<void(const LimiterMessage&, const Arrival&)>;

    Dispatcher(ReceiveSlots& receiveSlots, Apply apply, Apply announce);

    void AddMemoryConsumer(MemoryRoute route, QObject* context, Active active, Deliver deliver);
    void AddDisplayConsumer(DisplayRoute route, QObject* context, Active active, Deliver deliver);

    // Decodes, applies, routes and announces every full receive slot in slot
    // order and frees it.
    void ProcessRXMessages();

    // How many consumers would take an answer of this row now (tests, tools).
    int ActiveConsumers(MemoryRoute route) const;

private:
    struct Consumer {
        int row; // MemoryRoute, or 100 + DisplayRoute
        QPointer<QObject> context;
        bool hasContext;
        Active active;
        Deliver deliver;
    };
    // Hands an answer to the active consumers of its row; returns how many took it.
    int Route(const Arrival& arrival);
    int DeliverTo(int row, const MemoryAnswer& answer);

    ReceiveSlots& slots_;
    Apply apply_;
    Apply announce_;
    std::vector<Consumer> consumers_;
};

} // namespace lmt::client
