#include "SendOrder.h"

#include <map>

namespace lmt::server {

int SendOrder::Next(const TxSlotTable& tx) {
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (tx[slot].InUse && tx[slot].origin == Origin::Link)
            return slot;

    // The oldest message of each client.
    std::map<ClientId, int> oldest;
    for (int slot = 1; slot <= SlotCount; ++slot) {
        const TxSlot& s = tx[slot];
        if (!s.InUse || s.origin != Origin::Client)
            continue;
        auto it = oldest.find(s.requester);
        if (it == oldest.end() || s.order < tx[it->second].order)
            oldest[s.requester] = slot;
    }
    // The next client after the one served last. Reads of several clients may
    // be in flight together: each answer finds its client by what it repeats
    // of the request.
    if (!oldest.empty()) {
        auto next = oldest.upper_bound(lastClient_);
        if (next == oldest.end())
            next = oldest.begin();
        lastClient_ = next->first;
        return next->second;
    }
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (tx[slot].InUse && tx[slot].origin == Origin::Server)
            return slot;
    return NoSlot;
}

} // namespace lmt::server
