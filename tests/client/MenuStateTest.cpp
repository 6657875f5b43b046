// The menus follow the connection: one row per state the main window can be in.

#include <core/MenuState.h>

#include <gtest/gtest.h>

using namespace lmt::client;

namespace {

struct MenuRow {
    ConnectionFacts facts;
    MenuState menus; // connect, disconnect, communications, lmt, display, lmtLanguage
};

class MenuStateTable : public ::testing::TestWithParam<MenuRow> {};

TEST_P(MenuStateTable, FollowsTheConnection) {
    const MenuRow& r = GetParam();
    const MenuState m = MenuStateFor(r.facts);
    EXPECT_EQ(m.connect, r.menus.connect);
    EXPECT_EQ(m.disconnect, r.menus.disconnect);
    EXPECT_EQ(m.communications, r.menus.communications);
    EXPECT_EQ(m.lmt, r.menus.lmt);
    EXPECT_EQ(m.display, r.menus.display);
    EXPECT_EQ(m.lmtLanguage, r.menus.lmtLanguage);
}

using P = ConnectionPhase;
using D = AnsweringDevice;
INSTANTIATE_TEST_SUITE_P(
    States, MenuStateTable,
    ::testing::Values(
        MenuRow{{P::Idle, false, D::None}, {true, false, true, false, false, false}},
        MenuRow{{P::Connecting, false, D::None}, {true, false, true, false, false, false}},
        MenuRow{{P::Negotiating, true, D::None}, {true, false, false, false, false, false}},
        MenuRow{{P::LoggedIn, true, D::None}, {false, true, false, false, false, false}},
        MenuRow{{P::LoggedIn, true, D::Limiter}, {false, true, false, true, false, true}},
        MenuRow{{P::LoggedIn, true, D::Display}, {false, true, false, false, true, false}},
        // Refused leaves Communications and the device menus as they were.
        MenuRow{{P::Refused, true, D::Limiter}, {true, false, false, true, false, true}},
        // Waiting for the server's queue before closing: still connected.
        MenuRow{{P::Closing, true, D::None}, {false, true, false, false, false, false}}));

} // namespace
