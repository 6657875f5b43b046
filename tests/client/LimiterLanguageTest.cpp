// The limiter's display language: the writes of "Set LMT Language" for each
// language, the ticks that follow the code the limiter reports, and the whole
// way to lmtsim's front display and back.

#include "ChainClient.h"
#include "LimiterWrites.h"
#include "WindowRig.h"

#include <features/LimiterLanguageMenu.h>
#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>
#include <core/LimiterDisplayLanguage.h>

#include <Clock.h>
#include <Language.h>
#include <Wait.h>

#include <support/RelayChain.h>
#include <support/ScriptedPrompts.h>
#include <support/WidgetFinder.h>

#include <QAction>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::Find;
using lmt::test::StoredWrite;
using lmt::test::WindowRig;
using lmt::test::WritesOf;

namespace {

// What the limiter must be told, written out byte for byte (Windows-1252).
struct LanguageRow {
    int language;
    const char* name; // the menu entry
    const char* days; // Sunday first, 2 bytes each
    const char* label;
    std::array<const char*, 7> words;
    uint8_t code;
};

const LanguageRow Rows[] = {
    {English,
     "English1",
     "SuMoTuWeThFrSa",
     "Lvl:",
     {"Warning", "!LEVEL!", "  Muted", " Sanct.", "  Fast!", "Calibr.", "   Live"},
     1},
    {Dutch,
     "Dutch1",
     "ZoMaDiWoDoVrZa",
     "Niv:",
     {"Waarsch", " Niveau", "   Stil", "Sanctie", "  Snel!", "Calibr.", "   Live"},
     2},
    {French,
     "French1",
     "DiLuMaMeJeVeSa",
     "Niv:",
     {" Avert.", " Niveau", "  Coup\xE9", " Sanct.", "Rapide!", "Calibr.", "   Live"},
     4},
    {German,
     "German1",
     "SoMoDiMiDoFrSa",
     "Niv:",
     {"Warnung", " Niveau", " d\xE4mpft", " Sankt.", "  Fast!", "Kalibr.", "   Live"},
     3},
};

// Days at 0x1000, the label at 0x1010, word k at 0x1018 + 8k, the code last.
std::vector<StoredWrite> Expected(const LanguageRow& r) {
    std::vector<StoredWrite> w;
    for (int d = 0; d < 7; ++d)
        w.push_back({1, 0x1000 + 2 * d, QByteArray(r.days + 2 * d, 2)});
    w.push_back({1, 0x1010, QByteArray(r.label)});
    for (int k = 1; k <= 7; ++k)
        w.push_back({1, 0x1018 + 8 * k, QByteArray(r.words[size_t(k - 1)])});
    w.push_back({1, 0x2000, QByteArray(1, char(r.code))});
    return w;
}

std::vector<StoredWrite> Planned(int language) {
    std::vector<StoredWrite> w;
    for (const MemoryBlock& b : LimiterLanguageWrites(language))
        w.push_back({b.area, b.address, b.bytes});
    return w;
}

TEST(LimiterDisplayLanguage, WritePlanPerLanguage) {
    for (const LanguageRow& r : Rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Planned(r.language), Expected(r));
        EXPECT_EQ(LimiterLanguageFromCode(r.code), r.language);
    }
    EXPECT_TRUE(Planned(4).empty());
    EXPECT_TRUE(Planned(-1).empty());
}

QAction* Entry(WindowRig& rig, int language) {
    for (const LanguageRow& r : Rows)
        if (r.language == language)
            return rig.MenuAction(r.name);
    return nullptr;
}

// Which of English1, Dutch1, German1, French1 carry a tick, as "E-G-" letters.
QString Ticks(WindowRig& rig) {
    QString s;
    for (auto [language, letter] : {std::pair{English, 'E'}, std::pair{Dutch, 'D'},
                                    std::pair{German, 'G'}, std::pair{French, 'F'}})
        s += Entry(rig, language)->isChecked() ? QLatin1Char(letter) : QLatin1Char('-');
    return s;
}

LimiterMessage CodeAnswer(uint8_t code) {
    return LimiterMessage::Make({0x89, 1, 1, 0x20, 0x00, code});
}

TEST(LimiterLanguageMenu, TicksFollowTheCodeTheLimiterReports) {
    WindowRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu());
    const std::pair<uint8_t, const char*> rows[] = {{1, "E---"}, {2, "-D--"}, {3, "--G-"},
                                                    {4, "---F"}, {0, "----"}, {5, "----"}};
    for (auto [code, ticks] : rows) {
        rig.server.SendFrame(CodeAnswer(code));
        ASSERT_TRUE(rig.Settle());
        EXPECT_EQ(Ticks(rig), QLatin1String(ticks)) << int(code);
    }
}

TEST(LimiterLanguageMenu, GermanSendsItsWritesAndTicksGermanOnly) {
    WindowRig rig;
    FakeLimiter limiter(rig.server);
    limiter.area1[0x2000] = 1;
    ASSERT_TRUE(rig.ConnectFromMenu());
    EXPECT_FALSE(rig.MenuAction("German1")->isEnabled()); // no limiter yet
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::LimiterLanguageChanged, 3000,
                              [&] { return rig.core->LimiterLanguage() == English; }));
    EXPECT_EQ(Ticks(rig), QStringLiteral("E---"));
    ASSERT_TRUE(rig.Settle());
    limiter.received.clear();

    ASSERT_TRUE(rig.MenuAction("German1")->isEnabled());
    rig.MenuAction("German1")->trigger();
    EXPECT_EQ(Ticks(rig), QStringLiteral("--G-"));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(WritesOf(limiter.received), Expected(Rows[3]));
    EXPECT_EQ(limiter.area1.value(0x2000), 3);
}

// The menu outlives the limiter's answers for a while; a choice made then
// reaches nobody, so nothing is sent and the tick stays where it was.
TEST(LimiterLanguageMenu, AChoiceWhileNoLimiterAnswersSendsNothing) {
    ClientCore::Options options;
    options.presenceMs = 300;
    WindowRig rig(options);
    FakeLimiter limiter(rig.server);
    limiter.area1[0x2000] = 2;
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::LimiterLanguageChanged, 3000,
                              [&] { return rig.core->LimiterLanguage() == Dutch; }));
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::DevicesLost, 3000));
    limiter.received.clear();
    ASSERT_TRUE(rig.MenuAction("French1")->isEnabled());
    rig.MenuAction("French1")->trigger();
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(WritesOf(limiter.received).empty());
    EXPECT_EQ(Ticks(rig), QStringLiteral("-D--"));
}

// German set from the menu lands in lmtsim's memory, its front display shows
// it, and the next connection reads it back and ticks German.
struct LanguageChain : lmt::test::RelayChainTest {};

TEST_F(LanguageChain, GermanReachesTheFrontDisplayAndIsReadBack) {
    test::ChainClient client(dir.filePath(QStringLiteral("LMT9.ini")), port);
    ClientCore& core = client.core;
    MainWindow& main = client.main;
    auto action = [&](const char* name) { return Find<QAction>(&main, QString::fromLatin1(name)); };
    auto connectAndRead = [&](int expected) {
        action("Connect1")->trigger();
        return WaitForSignal(&core, &ClientCore::LimiterLanguageChanged, 8000,
                             [&] { return core.LimiterLanguage() == expected; });
    };
    ASSERT_TRUE(connectAndRead(English)); // the simulator comes from the factory in English
    EXPECT_TRUE(action("English1")->isChecked());

    action("German1")->trigger();
    // Let the server take everything queued and send it to the limiter.
    core.RequestServerStatus();
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::ServerStatusArrived, 5000));
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::FreeSlotsChanged, 5000,
                              [&] { return !core.ServerBusy(); }));
    sim.Write("display\n");
    const QString shown = sim.WaitForLine(QStringLiteral("OK display"), 5000);
    EXPECT_TRUE(shown.startsWith(QLatin1String("OK display language 3 (German) | today ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String("| Niv: ")));
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8(
        "| days So Mo Di Mi Do Fr Sa | words [Warnung] [ Niveau] [ dämpft] [ Sankt.] "
        "[  Fast!] [Kalibr.] [   Live]")))
        << shown.toStdString();

    action("Disconnect1")->trigger();
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::Disconnected, 8000,
                              [&] { return !core.SocketConnected(); }));
    core.SetLimiterLanguage(ClientCore::NoLimiterLanguage); // forget what we set
    ASSERT_FALSE(action("German1")->isChecked());
    ASSERT_TRUE(connectAndRead(German));
    EXPECT_EQ(action("German1")->isChecked(), true);
    EXPECT_FALSE(action("English1")->isChecked());
}

} // namespace
