#include "SlotTables.h"

#include <gtest/gtest.h>

using namespace lmt::server;

namespace {
struct ReserveCase {
    int free;
    bool link, client, server;
};
} // namespace

// The last 5 free slots are kept for the link, the 5 before them for clients.
TEST(SlotTables, ReservesOfFindFreeTXMessageSlot) {
    const ReserveCase cases[] = {
        {50, true, true, true}, {11, true, true, true},  {10, true, true, false},
        {6, true, true, false}, {5, true, false, false}, {1, true, false, false},
        {0, false, false, false},
    };
    for (const ReserveCase& c : cases) {
        TxSlotTable table;
        for (int s = 1; s <= SlotCount - c.free; ++s)
            table.Fill(s, lmt::LimiterMessage::Make({0x8A}), Origin::Client, 0, 0);
        ASSERT_EQ(table.FreeCount(), c.free);
        EXPECT_EQ(table.FindFree(Origin::Link) != NoSlot, c.link) << c.free;
        EXPECT_EQ(table.FindFree(Origin::Client) != NoSlot, c.client) << c.free;
        EXPECT_EQ(table.FindFree(Origin::Server) != NoSlot, c.server) << c.free;
    }
}

TEST(SlotTables, LowestFreeSlotIsTaken) {
    TxSlotTable table;
    table.Fill(1, lmt::LimiterMessage::Make({0x8A}), Origin::Link, 0, 0);
    table.Fill(3, lmt::LimiterMessage::Make({0x8A}), Origin::Link, 0, 0);
    EXPECT_EQ(table.FindFree(Origin::Server), 2);
    RxSlotTable rx;
    rx[1].Full = true;
    EXPECT_EQ(rx.FindFree(), 2);
    rx.ClearAll();
    EXPECT_EQ(rx.FindFree(), 1);
}
