#pragma once

#include "MemoryRoutes.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace lmt::client {

class ClientCore;
class ReceiveSlots;

// ProcessRXMessages: takes every filled receive slot apart, acts on the
// commands the core knows (84, 86, 89, 8A, 93, 95, 9C) and routes memory
// answers to the consumers registered for their row of the routing table.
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

    Dispatcher(ClientCore& core, ReceiveSlots& receiveSlots);

    void AddMemoryConsumer(MemoryRoute route, QObject* context, Active active, Deliver deliver);
    void AddDisplayConsumer(DisplayRoute route, QObject* context, Active active,
                            Deliver deliver);

    // Handles every full receive slot in slot order and frees it.
    void ProcessRXMessages();

    // How many consumers would take an answer of this row now (tests, tools).
    int ActiveConsumers(MemoryRoute route) const;

private:
    struct Consumer {
        int row;  // MemoryRoute, or 100 + DisplayRoute
        QPointer<QObject> context;
        bool hasContext;
        Active active;
        Deliver deliver;
    };
    void Handle(const LimiterMessage& message);
    void HandleCommand(const LimiterMessage& message);
    void HandleMemoryAnswer(const LimiterMessage& message);
    void HandleDisplayAnswer(const LimiterMessage& message);
    void HandleAlive();
    void HandleDisplayStatus(const LimiterMessage& message);
    int DeliverTo(int row, const MemoryAnswer& answer);

    ClientCore& core_;
    ReceiveSlots& slots_;
    std::vector<Consumer> consumers_;
};

} // namespace lmt::client
