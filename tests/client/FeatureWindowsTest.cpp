// The Communications dialog, the about window and the graduation dialog,
// offscreen, driven through their objectNames with scripted prompts.

#include "WindowRig.h"

#include <features/AboutDialog.h>
#include <features/GraduationDialog.h>
#include <features/SystemStatusDialog.h>

#include <ReadableText.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::WindowRig;

namespace {

// --- Communications dialog --------------------------------------------------------

struct CommRig : WindowRig {
    // The dialog belongs to the main window, so every helper reaches it through main instead of
    // holding a pointer that a new rig would leave dangling.
    CommunicationsDialog& comm() { return main->Communications(); }
    // The same button starts the probe and, while it runs, cancels it. Its caption switches
    // between "Test" and "Cancel", which the probe tests check.
    QPushButton* test() { return Find<QPushButton>(&comm(), "TstButton"); }
    void Open() { MenuAction("Communications1")->trigger(); }
    // Waits on the probe's Finished signal for up to five seconds and succeeds only once the
    // scripted prompts log holds at least count entries, so a Finished that arrives before its box
    // is shown does not count.
    bool WaitForPrompt(int count = 1) {
        return WaitForSignal(&comm().Probe(), &ServerProbe::Finished, 5000,
                             [&] { return prompts.Log().size() >= count; });
    }
};

TEST(CommunicationsDialog, OpensWithTheStoredAddressAndDisablesTheMainWindow) {
    CommRig rig;
    rig.Open();
    EXPECT_TRUE(rig.comm().isVisible());
    // The dialog is modal to the main window: opening it disables the main window and closing it
    // enables it again.
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_EQ(rig.comm().windowTitle(), QStringLiteral("Communication setup"));
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Network")->isChecked());
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(rig.Find<QLineEdit>(&rig.comm(), "IPAddress")->isEnabled());
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Encrypto")->isHidden());
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Encryptoff")->isHidden());
    // Choosing "Direct" greys the address field, since that mode does not use it.
    rig.Find<QRadioButton>(&rig.comm(), "Direct")->click();
    EXPECT_FALSE(rig.Find<QLineEdit>(&rig.comm(), "IPAddress")->isEnabled());
    rig.comm().close();
    EXPECT_TRUE(rig.main->isEnabled());
    // "This computer" keeps the typed address for next time.
    IniFile ini(rig.settings.Path());
    EXPECT_EQ(ini.ReadString("Connection", "IPAddress"), QStringLiteral("localhost"));
    EXPECT_EQ(ini.ReadString("Connection", "RemoteIPAddress"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ini.ReadString("Connection", "Encryption"), QStringLiteral("No"));
    // Reopening reads back what closing stored: the mode from IPAddress and the field from
    // RemoteIPAddress.
    rig.Open();
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Direct")->isChecked());
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("127.0.0.1"));
}

TEST(CommunicationsDialog, AddressShowsAsTypedWithoutPadding) {
    CommRig rig;
    rig.Open();
    auto* field = rig.Find<QLineEdit>(&rig.comm(), "IPAddress");
    // An address set from code shows as typed, without blank padding in the shorter groups.
    rig.comm().SetAddress(QStringLiteral("192.168.1.10"));
    EXPECT_EQ(field->displayText(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("192.168.1.10"));
    // Typing takes digits and dots only, four groups of at most three digits.
    field->clear();
    // The letter and the trailing dot are rejected, so only the valid address remains.
    QTest::keyClicks(field, QStringLiteral("127.0.0.1x."));
    EXPECT_EQ(field->displayText(), QStringLiteral("127.0.0.1"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("1234"));
    // A fourth digit in one group is refused, leaving "123".
    EXPECT_EQ(field->displayText(), QStringLiteral("123"));
    field->clear();
    // An emptied field still yields the three dots that separate the four groups, and closing
    // stores exactly that text.
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("..."));
}

// The OK button goes through the same close path as the close box: it hides the dialog, enables
// the main window and saves the address.
TEST(CommunicationsDialog, OkClosesAndStoresLikeTheCloseBox) {
    CommRig rig;
    rig.Open();
    rig.comm().SetAddress(QStringLiteral("10.0.0.7"));
    rig.Find<QPushButton>(&rig.comm(), "OKButton")->click();
    EXPECT_FALSE(rig.comm().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_EQ(rig.settings.IPAddress(), QStringLiteral("10.0.0.7"));
}

// What answers on the tested address decides the box the test button shows.
struct ProbeCase {
    const char* name;
    // When false, the fake server accepts the connection but sends nothing of its own.
    bool greet;          // the fake server greets as lmtserver does
    // Null for a case that relies on the greeting alone. Otherwise the line is sent once the
    // connection exists.
    const char* instead; // or says this line instead
    // The caption, text and kind expected in the first logged prompt after the probe ends.
    const char* caption;
    const char* text;
    Prompts::Kind kind;
};

class ProbeOutcome : public ::testing::TestWithParam<ProbeCase> {};

// Runs once per ProbeCase. The suite name comes from the case's name field.
TEST_P(ProbeOutcome, TestButtonTellsWhatAnswered) {
    const ProbeCase& c = GetParam();
    CommRig rig;
    rig.server.greet = c.greet;
    rig.Open();
    rig.test()->click();
    // While the probe runs, the test button turns into its cancel button.
    EXPECT_EQ(rig.test()->text(), QStringLiteral("Cancel"));
    // The server can only send once the probe has connected, so the test waits for that before
    // sending the replacement line.
    if (c.instead) {
        ASSERT_TRUE(rig.server.WaitForConnection());
        rig.server.Send(c.instead);
    }
    ASSERT_TRUE(rig.WaitForPrompt());
    EXPECT_EQ(rig.test()->text(), QStringLiteral("Test"));
    EXPECT_EQ(rig.prompts.Log()[0].caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(rig.prompts.Log()[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(rig.prompts.Log()[0].kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    CommunicationsDialog, ProbeOutcome,
    ::testing::Values(ProbeCase{"Server", true, nullptr, "Connected", "LMT server found!",
                                Prompts::Kind::Information},
                      ProbeCase{"SomethingElse", false, "  SSH-2.0-something  ", "Not connected",
                                "Unable to find LMT server!", Prompts::Kind::Error}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

// Cancelling mid-probe must stop it quietly. Any answer that comes later must not raise a box.
TEST(CommunicationsDialog, SecondClickCancelsWithoutABox) {
    CommRig rig;
    rig.server.greet = false; // connects, then says nothing
    rig.Open();
    rig.test()->click();
    ASSERT_TRUE(rig.server.WaitForConnection());
    rig.test()->click();
    EXPECT_EQ(rig.test()->text(), QStringLiteral("Test"));
    EXPECT_FALSE(rig.comm().Probe().Running());
    // The greeting is sent after the cancel, so a prompt here would mean the cancelled probe still
    // read it.
    rig.server.Send("LUMOR LMT9 communications server");
    // Waits until the server sees the client drop its side. By then any late reaction to the
    // greeting would have shown up in the prompts log.
    ASSERT_TRUE(WaitForSignal(&rig.server, &lmt::test::FakeServer::ConnectionClosed, 3000,
                              [&] { return !rig.server.HasConnection(); }));
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
}

// Clearing the field leaves the bare dots. The probe then fails with the connect error's own text,
// and no RemoteIPAddress key is written.
TEST(CommunicationsDialog, EmptyNetworkAddressIsStoredAsDotsAndConnectFails) {
    CommRig rig;
    rig.Open();
    rig.Find<QLineEdit>(&rig.comm(), "IPAddress")->clear();
    rig.test()->click();
    ASSERT_TRUE(rig.WaitForPrompt());
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Not connected"));
    EXPECT_FALSE(rig.prompts.Log()[0].text.isEmpty()); // the connect error's own text
    rig.comm().close();
    EXPECT_EQ(rig.settings.IPAddress(), QStringLiteral("..."));
    EXPECT_FALSE(IniFile(rig.settings.Path()).HasKey("Connection", "RemoteIPAddress"));

    // With "..." stored as the address, connecting from the menu fails. The error box and the "Not
    // connected" panel show that.
    rig.MenuAction("Connect1")->trigger();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::ConnectFinished, 5000));
    EXPECT_EQ(rig.prompts.Log().last().caption, QStringLiteral("Error"));
    EXPECT_EQ(rig.PanelText(StatusPanel::Connection), QStringLiteral("Not connected"));
}

// Each reply to the search broadcast becomes one yes/no prompt, asked in the order the replies
// arrive. Only a Yes changes the mode and address.
TEST(CommunicationsDialog, SearchOffersEveryAnswerInTurn) {
    CommRig rig;
    // Two servers answer the broadcast (here: sent to 127.0.0.1); the second
    // from another address, as each address is offered once.
    QUdpSocket responder, second;
    // The responder listens on localhost at the fake server's port, which is where the rig's
    // search broadcast arrives.
    ASSERT_TRUE(responder.bind(QHostAddress::LocalHost, rig.server.Port()));
    ASSERT_TRUE(second.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QObject::connect(&responder, &QUdpSocket::readyRead, [&] {
        while (responder.hasPendingDatagrams()) {
            const QNetworkDatagram d = responder.receiveDatagram(512);
            // Any datagram other than the exact request text is ignored, so only the search
            // triggers replies.
            if (d.data() != "Request for LMT9 server")
                continue;
            // Both sockets reply to the request's sender, so the dialog gets two "Hello!" answers
            // from two addresses.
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
    // Two scripted No answers, one per reply. The prompt text separates the address line from the
    // question with a carriage return.
    rig.prompts.Script(Prompts::No);
    rig.prompts.Script(Prompts::No);
    ASSERT_TRUE(search());
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Server found"));
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("LMT9 server found at 127.0.0.1\rUse this server?"));
    // Refusing every offer leaves the dialog as it was: the earlier address and "Direct" stay.
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Direct")->isChecked());

    // The log is cleared so indexes restart at 0 for the second search.
    rig.prompts.ClearLog();
    rig.prompts.Script(Prompts::No);
    // No to the first server and Yes to the second selects "Network" and puts the second sender's
    // address in the field.
    rig.prompts.Script(Prompts::Yes);
    ASSERT_TRUE(search());
    EXPECT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[1].text,
              QStringLiteral("LMT9 server found at 127.0.0.2\rUse this server?"));
    EXPECT_TRUE(rig.Find<QRadioButton>(&rig.comm(), "Network")->isChecked());
    EXPECT_EQ(rig.comm().AddressWithoutBlanks(), QStringLiteral("127.0.0.2"));
}

// --- About window --------------------------------------------------------------------

TEST(AboutDialog, ShowsTheLimitersValues) {
    WindowRig rig;
    // The fake limiter answers memory reads from area0 and area1, keyed by address.
    FakeLimiter limiter(rig.server);
    limiter.area0 = {{1, 0},    {2, 0},   {3, 3},  {4, 0},  {5, 1},
                     {6, 0x2C}, {32, 25}, {33, 6}, {34, 30}};
    // The expected serial 66051 equals 0x010203, these three bytes read as one number with the
    // first byte highest.
    limiter.area1 = {{0x23E7, 0x01}, {0x23E8, 0x02}, {0x23E9, 0x03}};
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    // The about window is opened only after the serial number is known, so its labels can be
    // filled at once.
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::SerialNumberArrived, 3000,
                              [&] { return rig.core->Device().serialNumber.has_value(); }));
    rig.MenuAction("About1")->trigger();
    AboutDialog& about = rig.main->About();
    // Unlike the Communications dialog, the about window leaves the main window enabled.
    EXPECT_TRUE(rig.main->isEnabled());
    auto text = [&](const char* name) { return rig.Find<QLabel>(&about, name)->text(); };
    // "-" stands in the graduation label until the memory answer arrives, so waiting for it to
    // change waits for that answer.
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                              [&] { return text("GradLabel") != QStringLiteral("-"); }));
    EXPECT_EQ(text("SWVers"), QStringLiteral("1.0 bld 3"));
    EXPECT_EQ(text("RDate"), QStringLiteral("Januari 26th 2006"));
    EXPECT_EQ(text("FwVerLabel"), QStringLiteral("V2.1 bld 7"));
    // Both expectations fit 30 minutes per count at address 3: 3 gives 90 minutes (1 h 30 m), and
    // 97 gives 2910 minutes (2 d 0 h 30 m).
    EXPECT_EQ(text("AliveLabel"), QStringLiteral("1 h 30 m "));
    EXPECT_EQ(text("PowerLabel"), QStringLiteral("300"));
    EXPECT_EQ(text("GradLabel"), QStringLiteral("30 June 2025"));
    EXPECT_EQ(text("SerialVal"), QStringLiteral("66051"));
    EXPECT_TRUE(rig.Find<QGroupBox>(&about, "LMTInfoBox")->isVisible());
    EXPECT_FALSE(rig.Find<QGroupBox>(&about, "DisplayInfoBox")->isVisible());

    // Graduation switched off in the meantime; Dutch units on the next show.
    limiter.area0[32] = 255;
    about.close();
    // Switching the language between shows makes the next show use Dutch texts and units.
    rig.MenuAction("Dutch2")->trigger();
    limiter.area0[3] = 97; // 2 days 0 hours 30 minutes
    // Each show reads the limiter again, so both the changed date bytes and the changed running
    // time appear.
    rig.MenuAction("About1")->trigger();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                              [&] { return text("GradLabel") != QStringLiteral("-"); }));
    EXPECT_EQ(text("GradLabel"), QStringLiteral("IJking uitgeschakeld"));
    EXPECT_EQ(text("AliveLabel"), QStringLiteral("2 d 0 h 30 m "));
}

// With no device, the about window shows only the software version. Both device boxes stay hidden
// and the firmware label keeps "-".
TEST(AboutDialog, WithoutADeviceOnlyTheSoftwareIsShown) {
    WindowRig rig;
    rig.MenuAction("About1")->trigger();
    AboutDialog& about = rig.main->About();
    EXPECT_FALSE(rig.Find<QGroupBox>(&about, "LMTInfoBox")->isVisible());
    EXPECT_FALSE(rig.Find<QGroupBox>(&about, "DisplayInfoBox")->isVisible());
    EXPECT_EQ(rig.Find<QLabel>(&about, "FwVerLabel")->text(), QStringLiteral("-"));
    EXPECT_EQ(rig.Find<QLabel>(&about, "SWVers")->text(), QStringLiteral("1.0 bld 3"));
}

TEST(AboutDialog, NamesTheProgramAndClosesWithItsButton) {
    WindowRig rig;
    rig.MenuAction("About1")->trigger();
    AboutDialog& about = rig.main->About();
    EXPECT_EQ(rig.Find<QLabel>(&about, "ProgramName")->text(),
              QStringLiteral("LMT9 client software"));
    EXPECT_EQ(rig.Find<QLabel>(&about, "SWVers")->text(), QStringLiteral("1.0 bld 3"));
    rig.Find<QPushButton>(&about, "CloseButton")->click();
    EXPECT_FALSE(about.isVisible());
}

// A 300 ms presence watchdog makes the loss of the device come quickly.
TEST(AboutDialog, PresenceWatchdogExpiryClosesItAndClearsTheCache) {
    ClientCore::Options options;
    options.presenceMs = 300;
    WindowRig rig(options);
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FirmwareInfoArrived, 3000));
    // Both feature windows are open when DevicesLost arrives. The test expects the loss to close
    // both and to forget the cached firmware information.
    rig.MenuAction("About1")->trigger();
    rig.MenuAction("SysStatus")->trigger();
    EXPECT_TRUE(rig.main->About().isVisible());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::DevicesLost, 3000));
    EXPECT_FALSE(rig.main->About().isVisible());
    EXPECT_FALSE(rig.main->SystemStatus().isVisible());
    EXPECT_FALSE(rig.core->Device().limiterFirmware.has_value());
    EXPECT_EQ(rig.PanelText(StatusPanel::Device),
              QStringLiteral("No device connected to server..."));
}

// --- Graduation dialog ---------------------------------------------------------------

struct GradRig : WindowRig {
    // This limiter scripts the fake server that the rig connects to.
    FakeLimiter limiter{server};
    GraduationDialog& form() { return main->Graduation(); }
    QCalendarWidget* calendar(const char* name) { return Find<QCalendarWidget>(&form(), name); }
    QCheckBox* disable() { return Find<QCheckBox>(&form(), "CheckBox1"); }

    // Stores the three date bytes at 32 to 34, connects and lets the startup traffic settle. It
    // then clears received, so Writes sees only what follows the menu action, and waits until the
    // dialog reports that the date arrived.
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
    // Opens it in adjust mode on a limiter that has stopped answering.
    bool OpenOnASilentLimiter() {
        if (!ConnectFromMenu() || !LimiterAppears() || !Settle())
            return false;
        limiter.silent = true;
        MenuAction("Graduate1")->trigger();
        return form().isVisible();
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

// Checks the header bytes of one write to address 32 and returns the three date bytes it carries.
std::vector<uint8_t> WrittenDate(const LimiterMessage& m) {
    EXPECT_EQ(m.Data[2], 3); // count
    EXPECT_EQ(m.Data[3], 0); // internal EEPROM
    EXPECT_EQ(m.Data[5], 32);
    return {m.Data[6], m.Data[7], m.Data[8]};
}

// How the dialog opens on what the limiter holds at address 32.
struct OpenCase {
    const char* name;
    const char* menuItem; // Graduate1 adjusts, Graduate2 only shows
    std::array<uint8_t, 3> stored;
    // The fallback date: switched off, or bytes that form no valid date (25, 2, 30 would be 30
    // February), show today, 2025-01-01.
    QDate shown; // the clock says 2025-01-01
    // True for Graduate1. Only then can the date and the on/off checkbox be changed.
    bool editable;
    bool disabled; // graduation switched off
};

class GraduationOpens : public ::testing::TestWithParam<OpenCase> {};

TEST_P(GraduationOpens, ShowsTheStoredDate) {
    const OpenCase& c = GetParam();
    GradRig rig;
    ASSERT_TRUE(rig.Open(c.menuItem, c.stored));
    EXPECT_FALSE(rig.main->isEnabled());
    EXPECT_EQ(rig.form().AsRead(), c.shown);
    if (!c.disabled) { // switched off, the calendars keep what they showed
        EXPECT_EQ(rig.calendar("NewGradDate")->selectedDate(), c.shown);
    }
    // ValidUntilDate is display only in every mode.
    EXPECT_FALSE(rig.calendar("ValidUntilDate")->isEnabled());
    // The new-date calendar and Button1 are enabled only in adjust mode and only while graduation
    // is switched on.
    EXPECT_EQ(rig.calendar("NewGradDate")->isEnabled(), c.editable && !c.disabled);
    EXPECT_EQ(rig.Find<QPushButton>(&rig.form(), "Button1")->isEnabled(),
              c.editable && !c.disabled);
    EXPECT_EQ(rig.disable()->isEnabled(), c.editable);
    EXPECT_EQ(rig.disable()->isChecked(), c.disabled);
    rig.form().close();
    EXPECT_TRUE(rig.main->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    GraduationDialog, GraduationOpens,
    ::testing::Values(
        OpenCase{"ViewMode", "Graduate2", {25, 6, 30}, QDate(2025, 6, 30), false, false},
        OpenCase{"AdjustMode", "Graduate1", {25, 6, 30}, QDate(2025, 6, 30), true, false},
        OpenCase{"SwitchedOff", "Graduate1", {255, 255, 255}, QDate(2025, 1, 1), true, true},
        OpenCase{"BytesThatAreNoDateShowToday",
                 "Graduate1",
                 {25, 2, 30},
                 QDate(2025, 1, 1),
                 true,
                 false}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// What closing the dialog writes after the user did something in it.
struct CloseCase {
    const char* name;
    const char* menuItem;
    std::array<uint8_t, 3> stored;
    std::function<void(GradRig&)> edit;
    // Set only when closing is expected to ask the question. The log size check enforces both that
    // the question is asked and that it is not asked.
    std::optional<Prompts::Button> answer;       // to "Upload new settings?"
    // Empty when no write is expected. Otherwise it holds the year minus 2000, month and day that
    // Writes should see.
    std::optional<std::vector<uint8_t>> written; // the date bytes written
};

class GraduationCloses : public ::testing::TestWithParam<CloseCase> {};

TEST_P(GraduationCloses, WritesWhatTheUserChose) {
    const CloseCase& c = GetParam();
    GradRig rig;
    ASSERT_TRUE(rig.Open(c.menuItem, c.stored));
    // Every case edits the dialog before closing it.
    if (c.edit)
        c.edit(rig);
    if (c.answer)
        rig.prompts.Script(*c.answer);
    rig.form().close();
    ASSERT_EQ(rig.prompts.Log().size(), c.answer ? 1 : 0);
    if (c.answer) {
        EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Settings changed!"));
        EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Upload new settings?"));
    }
    const auto writes = rig.Writes();
    ASSERT_EQ(writes.size(), c.written ? 1 : 0);
    if (c.written) {
        EXPECT_EQ(WrittenDate(writes[0]), *c.written);
    }
}

void PickMarch2027(GradRig& rig) {
    rig.calendar("NewGradDate")->setSelectedDate(QDate(2027, 3, 1));
}

INSTANTIATE_TEST_SUITE_P(
    GraduationDialog, GraduationCloses,
    ::testing::Values(
        // The calendar of the view mode is read-only: nothing to ask, nothing to write.
        CloseCase{"ViewModeWritesNothing", "Graduate2", {25, 6, 30}, PickMarch2027, {}, {}},
        CloseCase{"UntouchedWritesNothing", "Graduate1", {25, 6, 30}, {}, {}, {}},
        CloseCase{"NoDateUntouchedWritesNothing", "Graduate1", {25, 2, 30}, {}, {}, {}},
        CloseCase{"NextYearAsksAndWritesTheNewDate",
                  "Graduate1",
                  {25, 6, 30},
                  [](GradRig& rig) {
                      // Button1 moves the new date to 1 January of the year after the stored one.
                      rig.Find<QPushButton>(&rig.form(), "Button1")->click();
                      EXPECT_EQ(rig.calendar("NewGradDate")->selectedDate(), QDate(2026, 1, 1));
                  },
                  Prompts::Yes,
                  std::vector<uint8_t>{26, 1, 1}},
        CloseCase{"NoToTheQuestionWritesNothing",
                  "Graduate1",
                  {25, 6, 30},
                  PickMarch2027,
                  Prompts::No,
                  {}},
        CloseCase{"DisablingAlwaysWritesFFWithoutAsking",
                  "Graduate1",
                  {25, 6, 30},
                  [](GradRig& rig) {
                      // Ticking the box disables both date controls. Closing then writes 255 three
                      // times without a question.
                      rig.disable()->click();
                      EXPECT_FALSE(rig.calendar("NewGradDate")->isEnabled());
                      EXPECT_FALSE(rig.Find<QPushButton>(&rig.form(), "Button1")->isEnabled());
                  },
                  {},
                  std::vector<uint8_t>{255, 255, 255}},
        CloseCase{"SwitchedOnAgainAsksAndWrites",
                  "Graduate1",
                  {255, 255, 255},
                  [](GradRig& rig) {
                      // Unticking re-enables the calendar. A picked date then goes through the
                      // usual question before it is written.
                      rig.disable()->click();
                      EXPECT_TRUE(rig.calendar("NewGradDate")->isEnabled());
                      PickMarch2027(rig);
                  },
                  Prompts::Yes,
                  std::vector<uint8_t>{27, 3, 1}}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// The close button shares the close box's path: it asks, writes the picked date and re-enables the
// main window.
TEST(GraduationDialog, CloseButtonWritesLikeTheCloseBox) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate1", {25, 6, 30}));
    PickMarch2027(rig);
    rig.prompts.Script(Prompts::Yes);
    auto* closeButton = rig.Find<QPushButton>(&rig.form(), "CloseButton");
    EXPECT_EQ(closeButton->text(), QStringLiteral("Close"));
    closeButton->click();
    EXPECT_FALSE(rig.form().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    const auto writes = rig.Writes();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(WrittenDate(writes[0]), (std::vector<uint8_t>{27, 3, 1}));
}

TEST(GraduationDialog, CalendarsThatCannotChangeStayReadable) {
    GradRig rig;
    ASSERT_TRUE(rig.Open("Graduate2", {25, 6, 30}));
    for (const char* name : {"ValidUntilDate", "NewGradDate"}) {
        QCalendarWidget* calendar = rig.calendar(name);
        ASSERT_FALSE(calendar->isEnabled()) << name;
        // The day cells as the calendar's own view draws them.
        auto* days = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_TRUE(days);
        const QPalette& p = days->palette();
        // Disabled calendars still have to meet the minimum contrast between text and background,
        // so the date stays legible.
        EXPECT_GE(ContrastRatio(p.color(QPalette::Disabled, QPalette::Text),
                                p.color(QPalette::Disabled, QPalette::Base)),
                  MinimumTextContrast)
            << name;
    }
}

// Closing while "Readingdata" still shows must neither ask nor write, because there is no read
// date to compare with.
TEST(GraduationDialog, ClosedBeforeTheDateCameWritesNothing) {
    GradRig rig;
    ASSERT_TRUE(rig.OpenOnASilentLimiter());
    EXPECT_TRUE(rig.Find<QLabel>(&rig.form(), "Readingdata")->isVisible());
    EXPECT_FALSE(rig.disable()->isEnabled());
    rig.form().close();
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Writes().isEmpty());
}

// Expiring the watchdog raises one prompt. Answering No closes the dialog and enables the main
// window.
TEST(GraduationDialog, GivingUpOnASilentLimiterClosesTheDialog) {
    GradRig rig;
    ASSERT_TRUE(rig.OpenOnASilentLimiter());
    rig.prompts.Script(Prompts::No);
    rig.core->Watchdog().Expire();
    EXPECT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_FALSE(rig.form().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
}

} // namespace
