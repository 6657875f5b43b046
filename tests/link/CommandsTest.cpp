/*
 * Pins the command table row by row, the monitor texts of the memory banks and the login answer.
 * FindCommand is expected to return a row holding its monitor text, route and write flag for each
 * listed code, and nullptr for any other code.
 */
#include "Commands.h"
#include "Login.h"

#include <gtest/gtest.h>

#include <set>

using namespace lmt;

TEST(Commands, TableRows) {
    struct Row {
        uint8_t code;
        const char* text;
        Route route;
        bool write;
    };
    const Row rows[] = {
        {0x80, "Reset system.", Route::None, true},
        {0x81, "Re-init RAM", Route::None, true},
        {0x84, "Firmware info: ", Route::All, false},
        {0x86, "System status: ", Route::All, false},
        {0x87, "Write ", Route::None, true},
        {0x88, "Read ", Route::None, false},
        {0x89, " bytes data from ", Route::Requester, false},
        {0x8A, "Alive", Route::All, false},
        {0x8C, "System login 2", Route::Server, false},
        {0x8E, "???", Route::All, false},
        {0x90, "???", Route::None, true},
        {0x91, "???", Route::None, true},
        {0x95, "Display system status", Route::All, false},
        {0x9A, "???", Route::None, true},
        {0x9C, " bytes data from ", Route::Requester, false},
    };
    for (const Row& r : rows) {
        const CommandInfo* c = FindCommand(r.code);
        ASSERT_NE(c, nullptr) << int(r.code);
        EXPECT_STREQ(c->monitorText, r.text);
        EXPECT_EQ(c->route, r.route) << int(r.code);
        EXPECT_EQ(c->needsWrite, r.write) << int(r.code);
    }
    // Codes right next to listed ones (82, 8F, 9D) and codes outside the listed range must all
    // miss.
    for (uint8_t unknown : {0x00, 0x7F, 0x82, 0x8F, 0x97, 0x9D, 0xF9})
        EXPECT_EQ(FindCommand(unknown), nullptr) << int(unknown);
}

TEST(Commands, BankTexts) {
    EXPECT_EQ(BankText(0), QStringLiteral("internal EE; adr: "));
    EXPECT_EQ(BankText(3), QStringLiteral("EE 3; adr: "));
    EXPECT_EQ(BankText(5), QStringLiteral("DALLAS NVRAM; adr: "));
    // Banks run from 0 to 5; bank 6 has no text.
    EXPECT_TRUE(BankText(6).isEmpty());
}

// The login answer must depend on every bit of both challenge bytes: each
// byte maps one to one onto its response byte.
TEST(Login, ResponseIsOneToOnePerChallengeByte) {
    std::set<int> r1s, r2s;
    for (int c = 0; c < 256; ++c) {
        uint8_t r1, r2;
        // Only one challenge byte varies at a time while the other stays at 0x42. Getting 256
        // distinct results therefore shows each response byte is a one-to-one map of its challenge
        // byte, for that fixed partner.
        ItIsIResult(uint8_t(c), 0x42, r1, r2);
        r1s.insert(r1);
        ItIsIResult(0x42, uint8_t(c), r1, r2);
        r2s.insert(r2);
    }
    EXPECT_EQ(r1s.size(), 256u);
    EXPECT_EQ(r2s.size(), 256u);
}
