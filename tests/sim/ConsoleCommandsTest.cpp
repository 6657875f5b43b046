/*
 * Tests the simulator's text console: RunConsoleCommand takes one typed line and returns a reply
 * string that starts with OK or ERROR. The tests check both the reply text and the state the
 * command changes, through the simulator's accessors or through a status frame requested over the
 * link after a login. Each test builds its own SimHarness, so state such as pending NACKs, the mic
 * level or an unplugged line does not carry from one test to the next.
 */
#include "SimHarness.h"
#include <lmt9/ConsoleCommands.h>

#include "Commands.h"
#include "Wait.h"
#include <lmt9/MemoryLayout.h>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

// Each reply is matched only on its start, so long texts such as the help or status output need
// not be spelled out in full. Blanks around and between words are accepted, as the "  silent   on
// " case shows. A number out of range, such as mic 300 or nack-next -1, is refused like a word
// that is not a number.
TEST(ConsoleCommands, RepliesTable) {
    // An external dump must end at or before 0x40000. For example, 0x3fff0 plus 16 ends exactly
    // there, while 0x3fff1 plus 16 runs one byte past 0x3FFFF, the last external byte. The address
    // is echoed as six hex digits. A count of 0, a missing count and rom as a bank are all
    // refused.
    const struct {
        const char* line;
        const char* replyStart;
    } cases[] = {
        {"help", "Commands:"},
        {"status", "device: limiter"},
        {"  silent   on ", "OK silent on"},
        {"silent off", "OK silent off"},
        {"silent maybe", "ERROR usage: silent on|off"},
        {"nack-next 3", "OK nack-next 3"},
        {"nack-next -1", "ERROR usage"},
        {"mic 96.5", "OK mic 96.5"},
        {"mic loud", "ERROR usage"},
        {"mic 300", "ERROR usage"},
        {"cover open", "OK cover open"},
        {"cover closed", "OK cover closed"},
        {"unplug 0", "ERROR usage"},
        {"unplug", "ERROR unplug needs one argument"},
        {"dance", "ERROR unknown command 'dance'"},
        {"dump external 0x3fff0 16", "OK dump external 0x03fff0 16"},
        {"dump external 0x3fff1 16", "ERROR usage: dump"},
        {"dump nvram 0 8", "OK dump nvram 0x000000 8"},
        {"dump internal 0 0", "ERROR usage: dump"},
        {"dump rom 0 1", "ERROR usage: dump"},
        {"dump external -1 1", "ERROR usage: dump"},
        {"dump external 0", "ERROR usage: dump"},
        {"display", "OK display language 1 (English) | today We | Lvl: "},
        {"", ""},
    };
    SimHarness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString reply = RunConsoleCommand(*h.sim, QString::fromLatin1(c.line));
        // An empty expected start stands for a reply that must itself be empty, as for the blank
        // input line.
        if (*c.replyStart) {
            EXPECT_TRUE(reply.startsWith(QLatin1String(c.replyStart))) << reply.toStdString();
        } else {
            EXPECT_TRUE(reply.isEmpty());
        }
    }
    // Only the nack-next 3 line changed this count, and no frame was fed afterwards to use any of
    // it up, so all three NACKs are still pending.
    EXPECT_EQ(h.sim->Faults().PendingNacks(), 3);
}

TEST(ConsoleCommands, DumpShowsWhatLandedInMemory) {
    SimHarness h;
    QByteArray bytes(19, '\0');
    // The values 0xF0 + i wrap when converted to char, so bytes 16 to 18 are 0x00, 0x01 and 0x02.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(0xF0 + i);
    // The dump prints sixteen bytes per line, each line headed by its address. Nineteen bytes from
    // 0x2ffe fill one line and put the last three on a line headed 0x300e, which is 0x2ffe + 16.
    h.sim->Memory().PutExternal(0x2ffe, bytes);
    h.sim->Memory().SetInternal(33, 0x0C);
    EXPECT_EQ(RunConsoleCommand(*h.sim, QStringLiteral("dump external 0x2ffe 19")),
              QStringLiteral("OK dump external 0x002ffe 19\n"
                             "002ffe: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF\n"
                             "00300e: 00 01 02"));
    // The internal address 33 is echoed in hex as 0x000021.
    EXPECT_EQ(RunConsoleCommand(*h.sim, QStringLiteral("dump internal 33 1")),
              QStringLiteral("OK dump internal 0x000021 1\n000021: 0C"));
}

TEST(ConsoleCommands, MicAndCoverReachTheStatusReport) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    RunConsoleCommand(*h.sim, QStringLiteral("mic 95"));
    RunConsoleCommand(*h.sim, QStringLiteral("cover open"));
    const auto s = h.Send(Plain(Cmd::RequestStatus)).frames.at(0);
    // The status frame reports the mic level less 50, so 95 reads as 45. Bit 0x40 of Data[2] is
    // the cover mute that cover open sets.
    EXPECT_EQ(s.Data[7], 95 - 50);
    EXPECT_EQ(s.Data[2] & 0x40, 0x40);
}

// A simulator configured as the display unit refuses cover, which the limiter accepts.
TEST(ConsoleCommands, DisplayHasNoCover) {
    SimConfig c = SimHarness::DefaultConfig();
    c.display = true;
    SimHarness h(c);
    EXPECT_TRUE(
        RunConsoleCommand(*h.sim, QStringLiteral("cover open")).startsWith(QLatin1String("ERROR")));
}

// The front display in the language a client wrote over the link: the texts
// are Windows-1252 bytes in memory and come out as UTF-8 text.
TEST(ConsoleCommands, DisplayShowsTheTextsWrittenToTheLimiter) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    RunConsoleCommand(*h.sim, QStringLiteral("mic 95"));
    EXPECT_EQ(RunConsoleCommand(*h.sim, QStringLiteral("display")),
              QStringLiteral("OK display language 1 (English) | today We | Lvl: 95 | days Su Mo "
                             "Tu We Th Fr Sa | words [Warning] [!LEVEL!] [  Muted] [ Sanct.] "
                             "[  Fast!] [Calibr.] [   Live]"));

    // German day names are written over the link, two bytes per day from 0x1000, Sunday first.
    // Today is the clock's Wednesday, index 3, so the header changes from We to Mi.
    const char* days[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    for (uint16_t d = 0; d < 7; ++d)
        h.Send(WriteRequest(Bank::External1, uint16_t(0x1000 + 2 * d),
                            {uint8_t(days[d][0]), uint8_t(days[d][1])}));
    // Four bytes at 0x1010 replace the level label Lvl: shown in front of the mic level.
    h.Send(WriteRequest(Bank::External1, 0x1010, {'N', 'i', 'v', ':'}));
    // Words lie eight bytes apart and seven are shown. So 0x1028 is the second word shown, and
    // 0x1050, five words on, is the last. The byte 0xE4 comes out as ä.
    h.Send(WriteRequest(Bank::External1, 0x1028, {' ', 'd', 0xE4, 'm', 'p', 'f', 't'})); // word 2
    // In Windows-1252, 0x80 is the euro sign and 0xFF is ÿ; 0x81 and 0x00 have no character there
    // and come out as ?.
    h.Send(WriteRequest(Bank::External1, 0x1050, {'%', '1', 0x80, 0x81, 0x00, 0xFF, '5'}));
    // The language code byte at 0x2000: 3 is reported as German, while 9 has no name and is
    // reported as unknown.
    h.Send(WriteRequest(Bank::External1, 0x2000, {3}));
    EXPECT_EQ(RunConsoleCommand(*h.sim, QStringLiteral("display")),
              QString::fromUtf8("OK display language 3 (German) | today Mi | Niv: 95 | days So Mo "
                                "Di Mi Do Fr Sa | words [Warning] [ dämpft] [  Muted] [ Sanct.] "
                                "[  Fast!] [Calibr.] [%1€??ÿ5]"));

    h.Send(WriteRequest(Bank::External1, 0x2000, {9}));
    EXPECT_TRUE(RunConsoleCommand(*h.sim, QStringLiteral("display"))
                    .startsWith(QLatin1String("OK display language 9 (unknown) | today Mi")));

    // A simulator configured as the display unit refuses the display command.
    SimConfig c = SimHarness::DefaultConfig();
    c.display = true;
    SimHarness unit(c);
    EXPECT_TRUE(
        RunConsoleCommand(*unit.sim, QStringLiteral("display")).startsWith(QLatin1String("ERROR")));
}

TEST(ConsoleCommands, UnplugCutsTheLineAndPowerReturnsLoggedOut) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    // The power cycle counter is read before the unplug; the returning power must add exactly one
    // to it.
    const uint32_t cycles = h.sim->Memory().Internal24(layout::PowerCycles);
    bool cut = false;
    QObject::connect(h.sim.get(), &Lmt9Simulator::LineCut, [&] { cut = true; });
    EXPECT_EQ(RunConsoleCommand(*h.sim, QStringLiteral("unplug 1")), QStringLiteral("OK unplug 1"));
    EXPECT_TRUE(cut);
    // While unplugged, a fed frame draws no bytes at all, not even an ACK.
    h.sim->Feed(EncodeFrame(Plain(Cmd::Alive)));
    EXPECT_TRUE(h.TakeRaw().isEmpty());
    // Power comes back by itself. The wait ends on a Notice after which Unplugged() is false, or
    // fails after 3 s.
    ASSERT_TRUE(WaitForSignal(h.sim.get(), &Lmt9Simulator::Notice, 3000,
                              [&] { return !h.sim->Unplugged(); }));
    EXPECT_FALSE(h.sim->Limiter()->LoggedIn());
    EXPECT_EQ(h.sim->Memory().Internal24(layout::PowerCycles), cycles + 1);
    EXPECT_TRUE(h.Login());
}

} // namespace
} // namespace lmt::sim::test
