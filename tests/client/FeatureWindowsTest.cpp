// The Communications dialog, the about window and the graduation dialog,
// offscreen, driven through their objectNames with scripted prompts.

#include "WindowRig.h"

#include <features/AboutDialog.h>
#include <features/GraduationDialog.h>
#include <features/SystemStatusDialog.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRadioButton>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::WindowRig;

namespace {

// --- Communications dialog --------------------------------------------------------

struct CommRig : WindowRig {
    CommunicationsDialog& comm() { return main->Communications(); }
    QPushButton* test() { return Find<QPushButton>(&comm(), "TstButton"); }
    void Open() { MenuAction("Communications1")->trigger(); }
    bool WaitForPrompt(int count = 1) {
        return WaitForSignal(&comm().Probe(), &ServerProbe::Finished, 5000,
                             [&] { return prompts.Log().size() >= count; });
    }
};

TEST(CommunicationsDialog, OpensWithTheStoredAddressAndDisablesTheMainWindow) {
    CommRig rig;
    rig.Open();
    EXPECT_TRUE(rig.comm().isVisible());
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_EQ(rig.comm().windowTitle(), QStringLiteral("Communication setup"));
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Network")->isChecked());
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(rig.Find<QLineEdit>(&rig.comm(), "IPAddress")->isEnabled());
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Encrypto")->isHidden());
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Encryptoff")->isHidden());
    rig.Find<QRadioButton>(&rig.comm(), "Direct")->click();
    EXPECT_FALSE(rig.Find<QLineEdit>(&rig.comm(), "IPAddress")->isEnabled());
    rig.comm().close();
    EXPECT_TRUE(rig.main->isEnabled());
    // "This computer" keeps the typed address for next time.
    IniFile ini(rig.settings.Path());
    EXPECT_EQ(ini.ReadString("Connection", "IPAddress"), QStringLiteral("localhost"));
    EXPECT_EQ(ini.ReadString("Connection", "RemoteIPAddress"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ini.ReadString("Connection", "Encryption"), QStringLiteral("No"));
    rig.Open();
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Direct")->isChecked());
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("127.0.0.1"));
}

TEST(CommunicationsDialog, MaskedFieldDropsBlanks) {
    CommRig rig;
    rig.Open();
    rig.comm().SetAddress(QStringLiteral("192.168.1.10"));
    EXPECT_EQ(rig.Find<QLineEdit>(&rig.comm(), "IPAddress")->displayText(),
              QStringLiteral("192.168.1  .10 "));
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("192.168.1.10"));
    rig.Find<QLineEdit>(&rig.comm(), "IPAddress")->clear();
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("..."));
}

TEST(CommunicationsDialog, TestFindsTheServer) {
    CommRig rig;
    rig.Open();
    rig.test()->click();
    EXPECT_EQ(rig.test()->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(rig.WaitForPrompt());
    EXPECT_EQ(rig.test()->text(), QStringLiteral("Test"));
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Connected"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("LMT server found!"));
    EXPECT_EQ(rig.prompts.Log()[0].kind, Prompts::Kind::Information);
}

TEST(CommunicationsDialog, SomethingElseAnsweringIsNoServer) {
    CommRig rig;
    rig.server.greet = false;
    rig.Open();
    rig.test()->click();
    ASSERT_TRUE(rig.server.WaitForConnection());
    rig.server.Send("  SSH-2.0-something  ");
    ASSERT_TRUE(rig.WaitForPrompt());
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Not connected"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Unable to find LMT server!"));
}

TEST(CommunicationsDialog, SecondClickCancelsWithoutABox) {
    CommRig rig;
    rig.server.greet = false;  // connects, then says nothing
    rig.Open();
    rig.test()->click();
    ASSERT_TRUE(rig.server.WaitForConnection());
    rig.test()->click();
    EXPECT_EQ(rig.test()->text(), QStringLiteral("Test"));
    EXPECT_FALSE(rig.comm().Probe().Running());
    rig.server.Send("LUMOR LMT9 communications server");
    ASSERT_TRUE(WaitForSignal(&rig.server, &lmt::test::FakeServer::ConnectionClosed, 3000,
                              [&] { return !rig.server.HasConnection(); }));
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
}

TEST(CommunicationsDialog, EmptyNetworkAddressIsStoredAsDotsAndConnectFails) {
    CommRig rig;
    rig.Open();
    rig.Find<QLineEdit>(&rig.comm(), "IPAddress")->clear();
    rig.test()->click();
    ASSERT_TRUE(rig.WaitForPrompt());
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Not connected"));
    EXPECT_FALSE(rig.prompts.Log()[0].text.isEmpty());  // the connect error's own text
    rig.comm().close();
    EXPECT_EQ(rig.settings.IPAddress(), QStringLiteral("..."));
    EXPECT_FALSE(IniFile(rig.settings.Path()).HasKey("Connection", "RemoteIPAddress"));

    rig.MenuAction("Connect1")->trigger();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::ConnectFinished, 5000));
    EXPECT_EQ(rig.prompts.Log().last().caption, QStringLiteral("Error"));
    EXPECT_EQ(rig.PanelText(0), QStringLiteral("Not connected"));
}

TEST(CommunicationsDialog, SearchOffersEveryAnswerInTurn) {
    CommRig rig;
    // Two servers answer the broadcast (here: sent to 127.0.0.1).
    QUdpSocket responder, second;
    ASSERT_TRUE(responder.bind(QHostAddress::LocalHost, rig.server.Port()));
    ASSERT_TRUE(second.bind(QHostAddress::LocalHost, 0));
    QObject::connect(&responder, &QUdpSocket::readyRead, [&] {
        while (responder.hasPendingDatagrams()) {
            const QNetworkDatagram d = responder.receiveDatagram(512);
            if (d.data() != "Request for LMT9 server")
                continue;
            responder.writeDatagram("Hello!", d.senderAddress(), d.senderPort());
            second.writeDatagram("Hello!", d.senderAddress(), d.senderPort());
        }
    });
    rig.Open();
    rig.Find<QRadioButton>(&rig.comm(), "Direct")->click();
    rig.comm().SetAddress(QStringLiteral("10.0.0.5"));
    auto search = [&] {
        rig.Find<QPushButton>(&rig.comm(), "AutoSearch")->click();
        return WaitForSignal(&rig.comm().Search(), &ServerSearch::Finished, 3000);
    };
    rig.prompts.Script(Prompts::No);
    rig.prompts.Script(Prompts::No);
    ASSERT_TRUE(search());
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Server found"));
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("LMT9 server found at 127.0.0.1\rUse this server?"));
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Direct")->isChecked());

    rig.prompts.ClearLog();
    rig.prompts.Script(Prompts::No);
    rig.prompts.Script(Prompts::Yes);
    ASSERT_TRUE(search());
    EXPECT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Network")->isChecked());
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("127.0.0.1"));
}

// --- About window --------------------------------------------------------------------

TEST(AboutDialog, ShowsTheLimitersValues) {
    WindowRig rig;
    FakeLimiter limiter(rig.server);
    limiter.area0 = {{1, 0}, {2, 0}, {3, 3}, {4, 0}, {5, 1}, {6, 0x2C}, {32, 25}, {33, 6}, {34, 30}};
    limiter.area1 = {{0x23E7, 0x01}, {0x23E8, 0x02}, {0x23E9, 0x03}};
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::SerialNumberArrived, 3000,
                              [&] { return rig.core->Device().serialNumber.has_value(); }));
    rig.MenuAction("About1")->trigger();
    AboutDialog& about = rig.main->About();
    EXPECT_TRUE(rig.main->isEnabled());
    auto text = [&](const char* name) { return rig.Find<QLabel>(&about, name)->text(); };
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                              [&] { return text("GradLabel") != QStringLiteral("-"); }));
    EXPECT_EQ(text("SWVers"), QStringLiteral("1.0 bld 3"));
    EXPECT_EQ(text("RDate"), QStringLiteral("Januari 26th 2006"));
    EXPECT_EQ(text("FwVerLabel"), QStringLiteral("V2.1 bld 7"));
    EXPECT_EQ(text("AliveLabel"), QStringLiteral("1 h 30 m "));
    EXPECT_EQ(text("PowerLabel"), QStringLiteral("300"));
    EXPECT_EQ(text("GradLabel"), QStringLiteral("30 June 2025"));
    EXPECT_EQ(text("SerialVal"), QStringLiteral("66051"));
    EXPECT_TRUE(rig.Find<QGroupBox>(&about, "LMTInfoBox")->isVisible());
    EXPECT_FALSE(rig.Find<QGroupBox>(&about, "DisplayInfoBox")->isVisible());

    // Graduation switched off in the meantime; Dutch units on the next show.
    limiter.area0[32] = 255;
    about.close();
    rig.MenuAction("Dutch2")->trigger();
    limiter.area0[3] = 97;  // 2 days 0 hours 30 minutes
    rig.MenuAction("About1")->trigger();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                              [&] { return text("GradLabel") != QStringLiteral("-"); }));
    EXPECT_EQ(text("GradLabel"), QStringLiteral("IJking uitgeschakeld"));
    EXPECT_EQ(text("AliveLabel"), QStringLiteral("2 d 0 h 30 m "));
}

TEST(AboutDialog, WithoutADeviceOnlyTheSoftwareIsShown) {
    WindowRig rig;
    rig.MenuAction("About1")->trigger();
    AboutDialog& about = rig.main->About();
    EXPECT_FALSE(rig.Find<QGroupBox>(&about, "LMTInfoBox")->isVisible());
    EXPECT_FALSE(rig.Find<QGroupBox>(&about, "DisplayInfoBox")->isVisible());
    EXPECT_EQ(rig.Find<QLabel>(&about, "FwVerLabel")->text(), QStringLiteral("-"));
    EXPECT_EQ(rig.Find<QLabel>(&about, "SWVers")->text(), QStringLiteral("1.0 bld 3"));
}

TEST(AboutDialog, PresenceWatchdogExpiryClosesItAndClearsTheCache) {
    ClientCore::Options options;
    options.presenceMs = 300;
    WindowRig rig(options);
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FirmwareInfoArrived, 3000));
    rig.MenuAction("About1")->trigger();
    rig.MenuAction("SysStatus")->trigger();
    EXPECT_TRUE(rig.main->About().isVisible());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::DevicesLost, 3000));
    EXPECT_FALSE(rig.main->About().isVisible());
    EXPECT_FALSE(rig.main->SystemStatus().isVisible());
    EXPECT_FALSE(rig.core->Device().limiterFirmware.has_value());
    EXPECT_EQ(rig.PanelText(2), QStringLiteral("No device connected to server..."));
}

// --- Graduation dialog ---------------------------------------------------------------

struct GradRig : WindowRig {
    FakeLimiter limiter{server};
    GraduationDialog& form() { return main->Graduation(); }
    QCalendarWidget* calendar(const char* name) { return Find<QCalendarWidget>(&form(), name); }
    QCheckBox* disable() { return Find<QCheckBox>(&form(), "CheckBox1"); }

    bool Open(const char* menuItem, std::array<uint8_t, 3> stored) {
        limiter.area0[32] = stored[0];
        limiter.area0[33] = stored[1];
        limiter.area0[34] = stored[2];
        if (!ConnectFromMenu() || !LimiterAppears() || !Settle())
            return false;
        limiter.received.clear();
        MenuAction(menuItem)->trigger();
        return WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                             [this] { return form().DateArrived(); });
    }
    // The writes that reached the limiter after the dialog opened.
    QList<LimiterMessage> Writes() {
        Settle();
        QList<LimiterMessage> writes;
        for (const LimiterMessage& m : limiter.received)
            if (m.Command() == 0x87)
                writes << m;
        return writes;
    }
};

std::vector<uint8_t> WrittenDate(const LimiterMessage& m) {
    EXPECT_EQ(m.Data[2], 3);  // count
    EXPECT_EQ(m.Data[3], 0);  // internal EEPROM
    EXPECT_EQ(m.Data[5], 32);
    return {m.Data[6], m.Data[7], m.Data[8]};
}

TEST(GraduationDialog, ViewModeShowsTheDateAndWritesNothing) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate2", {25, 6, 30}));
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_EQ(rig.calendar("ValidUntilDate")->selectedDate(), QDate(2025, 6, 30));
    EXPECT_EQ(rig.calendar("NewGradDate")->selectedDate(), QDate(2025, 6, 30));
    EXPECT_FALSE(rig.calendar("NewGradDate")->isEnabled());
    EXPECT_FALSE(rig.disable()->isEnabled());
    EXPECT_FALSE(rig.Find<QPushButton>(&rig.form(), "Button1")->isEnabled());
    rig.calendar("NewGradDate")->setSelectedDate(QDate(2026, 1, 1));
    rig.form().close();
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Writes().isEmpty());
}

TEST(GraduationDialog, AdjustModeUntouchedWritesNothing) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate1", {25, 6, 30}));
    EXPECT_TRUE(rig.calendar("NewGradDate")->isEnabled());
    EXPECT_FALSE(rig.calendar("ValidUntilDate")->isEnabled());
    rig.form().close();
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Writes().isEmpty());
}

TEST(GraduationDialog, NextYearAsksAndWritesTheNewDate) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate1", {25, 6, 30}));
    rig.Find<QPushButton>(&rig.form(), "Button1")->click();
    EXPECT_EQ(rig.calendar("NewGradDate")->selectedDate(), QDate(2026, 1, 1));  // clock: 2025-01-01
    rig.prompts.Script(Prompts::Yes);
    rig.form().close();
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Settings changed!"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Upload new settings?"));
    const auto writes = rig.Writes();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(WrittenDate(writes[0]), (std::vector<uint8_t>{26, 1, 1}));
}

TEST(GraduationDialog, NoToTheQuestionWritesNothing) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate1", {25, 6, 30}));
    rig.calendar("NewGradDate")->setSelectedDate(QDate(2027, 3, 1));
    rig.prompts.Script(Prompts::No);
    rig.form().close();
    EXPECT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_TRUE(rig.Writes().isEmpty());
}

TEST(GraduationDialog, DisablingAlwaysWritesFFWithoutAsking) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate1", {25, 6, 30}));
    rig.disable()->click();
    EXPECT_FALSE(rig.calendar("NewGradDate")->isEnabled());
    EXPECT_FALSE(rig.Find<QPushButton>(&rig.form(), "Button1")->isEnabled());
    rig.form().close();
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    const auto writes = rig.Writes();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(WrittenDate(writes[0]), (std::vector<uint8_t>{255, 255, 255}));
}

TEST(GraduationDialog, DisabledGraduationCanBeSwitchedOnAgain) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate1", {255, 255, 255}));
    EXPECT_TRUE(rig.disable()->isChecked());
    EXPECT_FALSE(rig.calendar("NewGradDate")->isEnabled());
    EXPECT_EQ(rig.form().AsRead(), QDate(2025, 1, 1));  // today, by the clock
    rig.disable()->click();
    EXPECT_TRUE(rig.calendar("NewGradDate")->isEnabled());
    rig.calendar("NewGradDate")->setSelectedDate(QDate(2027, 3, 1));
    rig.prompts.Script(Prompts::Yes);
    rig.form().close();
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    const auto writes = rig.Writes();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(WrittenDate(writes[0]), (std::vector<uint8_t>{27, 3, 1}));
}

TEST(GraduationDialog, BytesThatAreNoDateShowToday) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate1", {25, 2, 30}));
    EXPECT_EQ(rig.form().AsRead(), QDate(2025, 1, 1));
    EXPECT_EQ(rig.calendar("NewGradDate")->selectedDate(), QDate(2025, 1, 1));
    rig.form().close();  // untouched: nothing written
    EXPECT_TRUE(rig.Writes().isEmpty());
}

TEST(GraduationDialog, ClosedBeforeTheDateCameWritesNothing) {
    GradRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(rig.Settle());
    rig.limiter.silent = true;
    rig.MenuAction("Graduate1")->trigger();
    EXPECT_TRUE(rig.Find<QLabel>(&rig.form(), "Readingdata")->isVisible());
    EXPECT_FALSE(rig.disable()->isEnabled());
    rig.form().close();
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Writes().isEmpty());
}

TEST(GraduationDialog, GivingUpOnASilentLimiterClosesTheDialog) {
    GradRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(rig.Settle());
    rig.limiter.silent = true;
    rig.MenuAction("Graduate1")->trigger();
    rig.prompts.Script(Prompts::No);
    rig.core->Watchdog().Expire();
    EXPECT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_FALSE(rig.form().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
}

} // namespace
