#pragma once

#include "LimiterMessage.h"

#include <QtGlobal>

#include <array>
#include <cstdint>

namespace lmt::server {

// Priority class of a queued message. Link messages (alive, login answer)
// may take any free slot, client requests only while more than 5 are free,
// the server's own requests (and a client's 81) only while more than 10 are.
enum class Origin : uint8_t { Link = 1, Client = 2, Server = 4 };

// Identifies a client connection; 0 is "none". Ids are never reused, so a
// message whose requester went away finds nobody.
using ClientId = quint64;

inline constexpr int SlotCount = 50;
inline constexpr int NoSlot = 255;

struct TxSlot {
    LimiterMessage message;
    bool InUse = false;
    Origin origin = Origin::Server;
    ClientId requester = 0;
    quint64 ticket = 0; // lets a caller hear when its message left the table
    quint64 order = 0;  // when it was queued: one client's messages keep their order
};

struct RxSlot {
    LimiterMessage message;
    bool Full = false;
    bool Handled = false;
};

// The transmit table, slots numbered 1..50.
class TxSlotTable {
public:
    // The lowest free slot if the origin's reserve allows one, else NoSlot.
    int FindFree(Origin origin) const;
    int FreeCount() const;

    TxSlot& operator[](int slot) { return slots_[size_t(slot - 1)]; }
    const TxSlot& operator[](int slot) const { return slots_[size_t(slot - 1)]; }

    // Fills the slot and sets InUse last.
    void Fill(int slot, const LimiterMessage& message, Origin origin, ClientId requester,
              quint64 ticket);

private:
    std::array<TxSlot, SlotCount> slots_{};
    quint64 filled_ = 0;
};

// The receive table, slots numbered 1..50.
class RxSlotTable {
public:
    int FindFree() const; // lowest slot with Full clear, or NoSlot
    bool AnyFull() const;
    void ClearAll();

    RxSlot& operator[](int slot) { return slots_[size_t(slot - 1)]; }
    const RxSlot& operator[](int slot) const { return slots_[size_t(slot - 1)]; }

private:
    std::array<RxSlot, SlotCount> slots_{};
};

} // namespace lmt::server
