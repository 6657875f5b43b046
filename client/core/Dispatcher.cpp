/*
 * Turns received limiter messages into decoded arrivals and hands them to the rest of the client.
 * ProcessRXMessages visits each full receive slot, decodes its message with DecodeArrival, passes
 * message and arrival to the apply callback, and routes memory and display read answers to
 * registered consumers. It then passes them to the optional announce callback and frees the slot.
 * Consumers sit in one list keyed by a row number: memory routes by their own value, display
 * routes offset by a base. A consumer may be tied to a QObject, and it is pruned once that object
 * is gone.
 */
#include "Dispatcher.h"

#include "ClientTexts.h"
#include "ReceiveSlots.h"

#include <Commands.h>

#include <QLoggingCategory>

#include <algorithm>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcDispatch, "lmt.client.dispatch")

namespace {
// Display routes are stored as 100 + route, so they stay apart from memory routes while memory
// route values stay below 100.
constexpr int kDisplayRowBase = 100;

// Dumps at most 17 bytes, starting at Data[1].
QString PayloadDump(const LimiterMessage& m) {
    const int n = std::min<int>(m.Length, 17);
    return TokenDump(m.Data.data() + 1, n);
}

// A report shorter than 5 gives nothing, and DecodeArrival then returns the arrival with its kind
// left at the default.
std::optional<FirmwareVersion> FirmwareFrom(const LimiterMessage& m) {
    if (m.Length < 5)
        return std::nullopt;
    return FirmwareVersion{m.Data[2], m.Data[3], m.Data[4], m.Data[5]};
}

// The unit's byte maps 0→2, 1→4, 2→1, 3→8. Any other byte leaves stateCode empty, so ApplyTo keeps
// the previous state.
DisplayStatusReport DisplayStatusFrom(const LimiterMessage& m) {
    DisplayStatusReport report;
    if (m.Length >= 2) {
        // The unit's state byte, as the state codes the about window knows.
        switch (m.Data[2]) {
        case 0:
            report.stateCode = 2;
            break;
        case 1:
            report.stateCode = 4;
            break;
        case 2:
            report.stateCode = 1;
            break;
        case 3:
            report.stateCode = 8;
            break;
        default:
            break;
        }
    }
    if (m.Length >= 3)
        report.microphoneConnected = m.Data[3] == 1;
    // Example: Length 5 gives 2 values, Data[4] and Data[5]; a Length of 3 or less gives none.
    report.valueCount = std::clamp(m.Length - 3, 0, 4);
    for (int i = 0; i < report.valueCount; ++i)
        report.values[size_t(i)] = m.Data[size_t(4 + i)];
    return report;
}
} // namespace

// Only the fields the report carries overwrite the record, so a short report keeps earlier values
// for the rest.
void DisplayStatusReport::ApplyTo(DisplayStatusRecord& record) const {
    if (stateCode)
        record.stateCode = *stateCode;
    if (microphoneConnected)
        record.microphoneConnected = *microphoneConnected;
    for (int i = 0; i < valueCount; ++i)
        record.values[size_t(i)] = values[size_t(i)];
}

// Each command yields one Arrival. Status reports also get their verdict here; read answers get
// their route and a dump; unknown commands get a dump.
Arrival DecodeArrival(const LimiterMessage& m) {
    using K = Arrival::Kind;
    Arrival a;
    switch (m.Command()) {
    case Cmd::FirmwareInfo:
    case Cmd::DisplayFirmwareInfo:
        if (const auto version = FirmwareFrom(m)) {
            a.kind = m.Command() == Cmd::FirmwareInfo ? K::LimiterFirmware : K::DisplayFirmware;
            a.firmware = *version;
        }
        return a;
    case Cmd::SystemStatus:
        if (const auto status = LimiterStatusFromMessage(m)) {
            a.kind = K::LimiterStatus;
            a.status = *status;
            a.verdict = EvaluateLimiterStatus(*status);
        } else {
            qCWarning(lcDispatch) << "short status report dropped";
        }
        return a;
    case Cmd::Alive:
        a.kind = K::Alive;
        return a;
    case Cmd::DisplayStatus:
        a.kind = K::DisplayStatus;
        a.display = DisplayStatusFrom(m);
        return a;
    case Cmd::ReadAnswer:
        a.answer = MemoryAnswerFromMessage(m);
        if (a.answer)
            a.memoryRoute = RouteMemoryAnswer(a.answer->bank, a.answer->address, a.answer->count);
        // IllegalAnswer is chosen only when routing produced Illegal; an answer that did not parse
        // keeps the default route.
        a.kind = a.memoryRoute == MemoryRoute::Illegal ? K::IllegalAnswer : K::MemoryAnswer;
        a.dump = PayloadDump(m);
        return a;
    case Cmd::DisplayReadAnswer:
        a.answer = MemoryAnswerFromMessage(m);
        if (a.answer) {
            a.kind = K::DisplayAnswer;
            a.displayRoute = RouteDisplayAnswer(a.answer->bank, a.answer->address, a.answer->count);
        }
        return a;
    default:
        a.kind = K::UnknownData;
        a.dump = PayloadDump(m);
        return a;
    }
}

Dispatcher::Dispatcher(ReceiveSlots& receiveSlots, Apply apply, Apply announce)
    : slots_(receiveSlots), apply_(std::move(apply)), announce_(std::move(announce)) {}

void Dispatcher::AddMemoryConsumer(MemoryRoute route, QObject* context, Active active,
                                   Deliver deliver) {
    // hasContext records that a context was given. A null QPointer then means the object was
    // destroyed, which a consumer registered without context is never treated as.
    consumers_.push_back({int(route), QPointer<QObject>(context), context != nullptr,
                          std::move(active), std::move(deliver)});
}

void Dispatcher::AddDisplayConsumer(DisplayRoute route, QObject* context, Active active,
                                    Deliver deliver) {
    consumers_.push_back({kDisplayRowBase + int(route), QPointer<QObject>(context),
                          context != nullptr, std::move(active), std::move(deliver)});
}

// Counts without delivering and without pruning. A destroyed context or a false active check
// excludes a consumer.
int Dispatcher::ActiveConsumers(MemoryRoute route) const {
    int n = 0;
    for (const Consumer& c : consumers_)
        if (c.row == int(route) && !(c.hasContext && !c.context) && (!c.active || c.active()))
            ++n;
    return n;
}

// Returns how many consumers received the answer. Kinds other than routed memory and display
// answers return 0.
int Dispatcher::Route(const Arrival& a) {
    if (a.kind == Arrival::Kind::MemoryAnswer && a.memoryRoute != MemoryRoute::Illegal) {
        const int delivered = DeliverTo(int(a.memoryRoute), *a.answer);
        if (delivered == 0)
            qCDebug(lcDispatch) << "no consumer for row" << int(a.memoryRoute)
                                << "; answer dropped";
        return delivered;
    }
    if (a.kind == Arrival::Kind::DisplayAnswer && a.displayRoute != DisplayRoute::Dropped)
        return DeliverTo(kDisplayRowBase + int(a.displayRoute), *a.answer);
    return 0;
}

// Stale consumers are pruned first, then each consumer of the row whose active check passes (or
// who has none) gets the answer, in registration order.
int Dispatcher::DeliverTo(int row, const MemoryAnswer& answer) {
    // Consumers whose dialog has gone are forgotten.
    consumers_.erase(std::remove_if(consumers_.begin(), consumers_.end(),
                                    [](const Consumer& c) { return c.hasContext && !c.context; }),
                     consumers_.end());
    // A consumer may register others or open a box that runs the event loop:
    // walk a copy.
    const std::vector<Consumer> snapshot = consumers_;
    int delivered = 0;
    for (const Consumer& c : snapshot) {
        if (c.row != row || (c.hasContext && !c.context))
            continue;
        if (c.active && !c.active())
            continue;
        c.deliver(answer);
        ++delivered;
    }
    return delivered;
}

// Slots are numbered from 1 to ReceiveSlotCount. The message is copied out before any handler
// runs, and the slot is freed only after apply, routing and announce have all run.
void Dispatcher::ProcessRXMessages() {
    for (int number = 1; number <= ReceiveSlotCount; ++number) {
        RXMessageSlot& slot = slots_.Slot(number);
        if (!slot.Full)
            continue;
        const LimiterMessage message = slot.Message;
        const Arrival arrival = DecodeArrival(message);
        apply_(message, arrival);
        Route(arrival);
        if (announce_)
            announce_(message, arrival);
        slot.Full = false;
    }
}

} // namespace lmt::client
