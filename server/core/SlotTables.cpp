/*
 * These are fixed tables of 50 slots each, numbered from 1. A transmit slot is handed out only
 * while more slots are free than its origin's reserve. Each filled transmit slot is stamped with a
 * running order number.
 */
#include "SlotTables.h"

namespace lmt::server {

namespace {
// Example: with 6 slots free, a Client request gets one (6 > 5) but a Server request gets none (6
// <= 10). A Link message needs only one free slot.
int Reserve(Origin origin) {
    switch (origin) {
    case Origin::Link:
        return 0;
    case Origin::Client:
        return 5;
    case Origin::Server:
        return 10;
    }
    // Only an origin outside the enum reaches this line, and it is held to the strictest reserve.
    return 10;
}
} // namespace

int TxSlotTable::FreeCount() const {
    int free = 0;
    for (const TxSlot& s : slots_)
        free += s.InUse ? 0 : 1;
    return free;
}

int TxSlotTable::FindFree(Origin origin) const {
    if (FreeCount() <= Reserve(origin))
        return NoSlot;
    for (int i = 0; i < SlotCount; ++i)
        if (!slots_[size_t(i)].InUse)
            return i + 1;
    return NoSlot;
}

void TxSlotTable::Fill(int slot, const LimiterMessage& message, Origin origin, ClientId requester,
                       quint64 ticket) {
    TxSlot& s = (*this)[slot];
    s.message = message;
    s.origin = origin;
    s.requester = requester;
    s.ticket = ticket;
    // filled_ only grows, so a slot filled later always carries a larger order than any slot
    // filled earlier.
    s.order = ++filled_;
    s.InUse = true;
}

int RxSlotTable::FindFree() const {
    for (int i = 0; i < SlotCount; ++i)
        if (!slots_[size_t(i)].Full)
            return i + 1;
    return NoSlot;
}

bool RxSlotTable::AnyFull() const {
    for (const RxSlot& s : slots_)
        if (s.Full)
            return true;
    return false;
}

void RxSlotTable::ClearAll() {
    for (RxSlot& s : slots_) {
        s.Full = false;
        s.Handled = false;
    }
}

} // namespace lmt::server
