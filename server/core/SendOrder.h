#pragma once

#include <core/SlotTables.h>

namespace lmt::server {

// Which queued message goes to the limiter next while a device answers: the
// link's own messages first, then the clients', then the server's. Each
// client's messages go out in the order they came; the clients take turns, so
// one that keeps its requests coming cannot starve the others.
class SendOrder {
public:
    // The slot to send next, or NoSlot when nothing waits.
    int Next(const TxSlotTable& tx);

private:
    ClientId lastClient_ = 0; // whose message went out last
};

} // namespace lmt::server
