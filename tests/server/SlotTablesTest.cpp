#include <core/SendOrder.h>
#include <core/SlotTables.h>

#include <gtest/gtest.h>

#include <vector>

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
        {50, true, true, true},   {11, true, true, true},  {10, true, true, false},
        {6, true, true, false},   {5, true, false, false}, {1, true, false, false},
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

// The link first, then the clients in turns (each in its own order), then the server.
TEST(SendOrder, LinkThenClientsInTurnsThenServer) {
    TxSlotTable table;
    const auto fill = [&](int slot, Origin origin, ClientId client, uint8_t tag) {
        table.Fill(slot, lmt::LimiterMessage::Make({0x88, tag}), origin, client, 0);
    };
    fill(1, Origin::Server, 0, 9);
    fill(2, Origin::Client, 7, 1); // client 7: 1, 2, 3
    fill(3, Origin::Client, 7, 2);
    fill(5, Origin::Client, 4, 4); // client 4: 4
    fill(4, Origin::Client, 7, 3);
    fill(6, Origin::Link, 0, 0);
    SendOrder order;
    std::vector<int> tags;
    for (int slot = order.Next(table); slot != NoSlot; slot = order.Next(table)) {
        tags.push_back(table[slot].message.Data[2]);
        table[slot].InUse = false;
    }
    EXPECT_EQ(tags, (std::vector<int>{0, 4, 1, 2, 3, 9}));
}
