// The limiter's acoustic surroundings: the mixer input, the room gain and the
// output level decide what its microphone reports, so the installation
// procedure converges against the simulator.

#include "SimHarness.h"
#include <lmt9/ConsoleCommands.h>

#include "Commands.h"
#include <lmt9/MemoryLayout.h>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

std::array<uint8_t, 7> StatusOf(SimHarness& h) {
    const auto s = h.Send(Plain(Cmd::RequestStatus)).frames.at(0);
    std::array<uint8_t, 7> r{};
    for (int i = 0; i < 7; ++i)
        r[size_t(i)] = s.Data[size_t(2 + i)];
    return r;
}

TEST(AcousticModel, ConsoleRepliesTable) {
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"input -6", "OK input -6"}, {"input 21", "ERROR usage: input DB (-40..20)"},
        {"room 104", "OK room 104"}, {"room loud", "ERROR usage: room DB (0..160)"},
        {"noise 1", "OK noise 1"},   {"noise 6", "ERROR usage: noise DB (0..5)"},
    };
    SimHarness h;
    for (const auto& c : cases)
        EXPECT_EQ(RunConsoleCommand(*h.sim, QString::fromLatin1(c.line)),
                  QString::fromLatin1(c.reply));
    SimConfig display = SimHarness::DefaultConfig();
    display.display = true;
    SimHarness d(display);
    EXPECT_TRUE(RunConsoleCommand(*d.sim, QStringLiteral("input 0")).startsWith("ERROR"));
}

TEST(AcousticModel, MicrophoneHearsRoomPlusInputPlusTheOutputTakenOverAt81) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    h.sim->Memory().SetExternal(layout::Threshold, 110);
    h.sim->Memory().SetExternal(layout::OutputLevel, 192);
    h.sim->Memory().SetExternal(layout::MicCorrection, 192);
    h.Send(Plain(Cmd::ReInit));
    RunConsoleCommand(*h.sim, QStringLiteral("input -10"));
    RunConsoleCommand(*h.sim, QStringLiteral("room 100"));
    auto s = StatusOf(h);
    EXPECT_EQ(s[3], 172); // left -10 dB
    EXPECT_EQ(s[4], 170); // right 1 dB lower
    EXPECT_EQ(s[5], 90 - 50);
    EXPECT_EQ(s[2], 192); // below the threshold: no attenuation

    // +12 dB output: stored now, heard only after the re-init.
    h.Send(WriteRequest(Bank::External1, layout::OutputLevel, {216}));
    EXPECT_EQ(StatusOf(h)[5], 90 - 50);
    h.Send(Plain(Cmd::ReInit));
    EXPECT_EQ(StatusOf(h)[5], 102 - 50);

    // +24 dB hears 114: the limiter holds it at its threshold of 110.
    h.Send(WriteRequest(Bank::External1, layout::OutputLevel, {240}));
    h.Send(Plain(Cmd::ReInit));
    s = StatusOf(h);
    EXPECT_EQ(s[5], 110 - 50);
    EXPECT_EQ(s[2], 192 - 8);
}

TEST(AcousticModel, NoiseStaysWithinItsPeak) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    RunConsoleCommand(*h.sim, QStringLiteral("mic 80"));
    RunConsoleCommand(*h.sim, QStringLiteral("noise 2"));
    int low = 255, high = 0;
    for (int i = 0; i < 40; ++i) {
        const int mic = StatusOf(h)[5];
        low = std::min(low, mic);
        high = std::max(high, mic);
    }
    EXPECT_GE(low, 30 - 2);
    EXPECT_LE(high, 30 + 2);
    EXPECT_GT(high, low); // it does vary
}

} // namespace
} // namespace lmt::sim::test
