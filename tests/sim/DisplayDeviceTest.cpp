/*
 * Tests the simulator set up as the display unit instead of the limiter. It answers its own
 * display commands without any login, keeps one small memory bank that display reads and writes
 * address, and ignores limiter commands. DisplayConfig turns the display flag on over the harness
 * defaults. DisplayRead builds a read that leaves the two bytes between count and address at zero;
 * these must be zero, or the unit refuses the request.
 */
#include "SimHarness.h"

#include "Commands.h"
#include <lmt9/MemoryLayout.h>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

SimConfig DisplayConfig() {
    SimConfig c = SimHarness::DefaultConfig();
    c.display = true;
    return c;
}

LimiterMessage DisplayRead(uint8_t count, uint8_t address) {
    return LimiterMessage::Make({Cmd::DisplayRead, count, 0, 0, address});
}

TEST(DisplayUnit, AnswersStatusAndFirmwareWithoutLogin) {
    SimHarness h(DisplayConfig());
    // The server's search sends 8B and 94: the display ignores the first.
    const auto login = h.Send(Plain(Cmd::Login));
    EXPECT_EQ(login.acks, 1);
    EXPECT_TRUE(login.frames.empty());

    const auto status = h.Send(Plain(Cmd::DisplayGetStatus));
    ASSERT_TRUE(status.Only());
    // Status and firmware come back with the fixed values of a fresh display unit.
    EXPECT_EQ(*status.Only(), LimiterMessage::Make({Cmd::DisplayStatus, 0, 1, 35, 100, 1, 0}));

    const auto fw = h.Send(Plain(Cmd::DisplayReadFirmware));
    ASSERT_TRUE(fw.Only());
    EXPECT_EQ(*fw.Only(), LimiterMessage::Make({Cmd::DisplayFirmwareInfo, 1, 2, 0, 0}));
}

TEST(DisplayUnit, LedTestShowsInTheStatus) {
    SimHarness h(DisplayConfig());
    const struct {
        uint8_t parameter;
        uint8_t state;
    } cases[] = {{1, 3}, {0, 0}, {1, 3}, {2, 0}};
    // The LED test parameter sets the state byte Data[2] of the next status: 1 gives 3, while 0
    // and 2 give 0. The LED test command itself draws no answer frame.
    for (const auto& c : cases) {
        EXPECT_TRUE(
            h.Send(LimiterMessage::Make({Cmd::DisplayLedTest, c.parameter})).frames.empty());
        EXPECT_EQ(h.Send(Plain(Cmd::DisplayGetStatus)).frames.at(0).Data[2], c.state);
    }
}

TEST(DisplayUnit, MemoryReadsAndWrites) {
    SimHarness h(DisplayConfig());
    // The dialog's two reads: settings at 7 (8 bytes) and integration time at 15.
    const auto settings = h.Send(DisplayRead(8, 7));
    ASSERT_TRUE(settings.Only());
    // The answer repeats the count, the two zero bytes and the address before the eight data
    // bytes.
    EXPECT_EQ(*settings.Only(), LimiterMessage::Make({Cmd::DisplayReadAnswer, 8, 0, 0, 7, 255, 100,
                                                      255, 192, 1, 10, 10, 7}));
    h.Send(LimiterMessage::Make({Cmd::DisplayWrite, 2, 0, 0, 14, 4, 45}));
    // Data[6] and Data[7] are the first and second bytes read, here the two just written at 14 and
    // 15.
    EXPECT_EQ(h.Send(DisplayRead(2, 14)).frames.at(0).Data[6], 4);
    EXPECT_EQ(h.Send(DisplayRead(2, 14)).frames.at(0).Data[7], 45);
    EXPECT_TRUE(h.Send(Plain(Cmd::DisplayActivate)).frames.empty());

    // Outside its one bank: no answer, nothing written.
    EXPECT_TRUE(h.Send(LimiterMessage::Make({Cmd::DisplayRead, 1, 1, 0, 7})).frames.empty());
    EXPECT_TRUE(h.Send(LimiterMessage::Make({Cmd::DisplayRead, 1, 0, 1, 7})).frames.empty());
    // Eight bytes from 250 would run past the last address, 255, so the whole read is refused.
    EXPECT_TRUE(h.Send(DisplayRead(8, 250)).frames.empty());
    h.Send(LimiterMessage::Make({Cmd::DisplayWrite, 2, 0, 0, 255, 1, 2}));
    // Two bytes at 255 would pass the end, so nothing is written and byte 255 keeps its factory
    // 0xFF.
    EXPECT_EQ(h.sim->Display()->Memory()[255], 0xFF);
    // Limiter commands are not the display's.
    EXPECT_TRUE(h.Send(ReadRequest(1, Bank::External1, 0)).frames.empty());
}

} // namespace
} // namespace lmt::sim::test
