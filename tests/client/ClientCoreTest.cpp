// The client core against a scripted server: the status panels the server's
// lines set, what a device's messages do to the core's state, the status poll,
// connecting and disconnecting, service mode and the presence watchdog.

#include "ClientRig.h"

#include <core/ClientTexts.h>

#include <Frame.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;
using lmt::test::ReadAnswer;

namespace {

// One table row: the lines the scripted server sends after login, the panel to read and the text
// that panel must then show; name becomes the test's suffix.
struct PanelRow {
    const char* name;
    std::vector<QByteArray> lines;
    StatusPanel panel;
    const char* text;
};

class PanelTable : public ::testing::TestWithParam<PanelRow> {};

TEST_P(PanelTable, LineSetsPanel) {
    const PanelRow& row = GetParam();
    ClientRig rig;
    // With answerStatus off, the rig's server leaves the status poll unanswered, so the panel
    // reflects the row's lines only.
    rig.server.answerStatus = false;
    ASSERT_TRUE(rig.Login());
    for (const QByteArray& line : row.lines)
        rig.server.Send(line);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.core->Panel(row.panel), QString::fromUtf8(row.text));
}

// A five-line server status block; rows vary only the device line (third) and the rights line
// (fifth).
std::vector<QByteArray> Block(const char* device, const char* rights) {
    return {"Server status", "LMT9 communication server V1.0 build 2", device,
            "Currently 1 clients are connected.", rights};
}

using P = StatusPanel;
// Welcome checks the panel right after login with no extra lines; FdsIdle shows that a second FDS
// line clears the Activity text set by the first; the rights rows map +R+W to "Read/ write", +R-W
// to "Read only", and -R-W or a "Rights:" line to the bare "Server ready".
INSTANTIATE_TEST_SUITE_P(
    Lines, PanelTable,
    ::testing::Values(
        PanelRow{"Welcome", {}, P::Connection, "Connected"},
        PanelRow{"FdsBusy", {"FDS: $05 $32 "}, P::Activity, "Working..."},
        PanelRow{"FdsIdle", {"FDS: $05 $32 ", "FDS: $32 $32 "}, P::Activity, ""},
        PanelRow{"ReadWrite", Block("Connected to the LMT9 at port X", "Read/ write status: +R+W"),
                 P::Server, "Server ready; Read/ write"},
        PanelRow{"ReadOnly", Block("Connected to the LMT9 at port X", "Read/ write status: +R-W"),
                 P::Server, "Server ready; Read only"},
        PanelRow{"NoRights", Block("Connected to the LMT9 at port X", "Read/ write status: -R-W"),
                 P::Server, "Server ready"},
        PanelRow{"NoRightsLine", Block("Connected to the LMT9 at port X", "Rights: none"),
                 P::Server, "Server ready"},
        PanelRow{"NoDevice", Block("Not connected to the LMT9", "Read/ write status: +R+W"),
                 P::Device, "No device connected to server..."},
        PanelRow{"LostDevice", Block("Disconnected from the LMT9", "Read/ write status: +R+W"),
                 P::Device, "No device connected to server..."}),
    [](const auto& info) { return std::string(info.param.name); });

// Three lines arrive in service mode and exactly two boxes result, in the order sent: a badly
// formed message box first, then the token error naming the $11 frame.
TEST(ReaderLines, ServiceModeShowsTheTwoDiagnostics) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    rig.core->SetServiceMode(true);
    rig.server.Send("Server shutdown... BYE");
    rig.server.Send("$FD $11 $8A $03 $F3 $FF ");
    rig.server.Send("$FD $01 $8A $03 $F4 $FF "); // a wrong CRC stays silent
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Communications error"));
    EXPECT_TRUE(rig.prompts.Log()[0].text.startsWith(QLatin1String("Badly formed message: ")));
    EXPECT_EQ(rig.prompts.Log()[1].text,
              QStringLiteral("Invalid token in data: $FD $11 $8A $03 $F3 $FF "));
}

// The last line before the server closes a connection that never logged in.
struct FarewellRow {
    const char* name;
    const char* line;
    const char* panel0;
    const char* box; // the error box's text, or nullptr for none
};

class FarewellTable : public ::testing::TestWithParam<FarewellRow> {};

// With greet and answerLogin off the connection never gets past login, so the row's line is the
// last thing the core reads before the socket closes; the core must return to its idle menus, with
// connect on, disconnect off and communications on.
TEST_P(FarewellTable, EndsIdle) {
    const FarewellRow& row = GetParam();
    ClientRig rig;
    rig.server.greet = false;
    rig.server.answerLogin = false;
    rig.core->Connect(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(rig.server.WaitForConnection());
    rig.server.Send(row.line);
    rig.server.CloseConnection();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::Disconnected, 3000));
    EXPECT_EQ(rig.core->Panel(StatusPanel::Connection), QString::fromLatin1(row.panel0));
    EXPECT_TRUE(rig.core->Menus().connect);
    EXPECT_FALSE(rig.core->Menus().disconnect);
    EXPECT_TRUE(rig.core->Menus().communications);
    // A row without box text requires that no prompt at all was shown.
    if (!row.box) {
        EXPECT_TRUE(rig.prompts.Log().isEmpty());
        return;
    }
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].text, QString::fromLatin1(row.box));
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Error"));
}

// Both farewells end the connection, but only the client limit shows a box; a failed login only
// sets "Failed to connect".
INSTANTIATE_TEST_SUITE_P(
    Lines, FarewellTable,
    ::testing::Values(
        FarewellRow{"MaximumClients", "Maximum number of allowed clients is connected",
                    "Not connected", "The maximum number of clients is connected to the server!"},
        FarewellRow{"FailedLogin", "You didn't login. Goodbye....", "Failed to connect", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The FDS line first sets the busy state, as in the FdsBusy row; a closed connection must then
// clear it along with the panels, the limiter flag and every menu, back to MenuState{}.
TEST(ReaderLines, ServerGoingAwayClearsBusyAndMenus) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    rig.server.Send("FDS: $05 $32 ");
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FreeSlotsChanged, 3000));
    rig.server.CloseConnection();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::Disconnected, 3000));
    EXPECT_FALSE(rig.core->ServerBusy());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Activity), QString());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Connection), QStringLiteral("Not connected"));
    EXPECT_FALSE(rig.core->LimiterPresent());
    EXPECT_EQ(rig.core->Menus(), MenuState{});
}

// The three full reports differ only in their second byte; the two-byte report after them must
// leave the last panel text in place.
TEST(Dispatcher, StatusReportSetsPanelAndCoverMute) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    rig.server.SendFrame(LimiterMessage::Make({0x86, 0x40, 0, 192, 192, 192, 40, 0}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Device), QStringLiteral("Audio muted: Cover opened"));
    EXPECT_TRUE(rig.core->CoverMuted());
    rig.server.SendFrame(LimiterMessage::Make({0x86, 0x41, 0, 192, 192, 192, 40, 0}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(rig.core->CoverMuted()); // the power bits win; the cover state stays
    rig.server.SendFrame(LimiterMessage::Make({0x86, 0, 0, 192, 192, 192, 40, 0}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Device), QStringLiteral("LMT operating correctly"));
    EXPECT_FALSE(rig.core->CoverMuted());
    // A report too short to hold the levels is not taken for an all-clear.
    rig.server.SendFrame(LimiterMessage::Make({0x86, 0x41}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Device), QStringLiteral("LMT operating correctly"));
}

// --- The first alive --------------------------------------------------------------------

TEST(Dispatcher, FirstAliveAsksForLanguageFirmwareAndSerialInThisOrder) {
    ClientRig rig;
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    // Waiting for the line with "$23 $E7", the last of the three start-up requests, ensures all
    // three reached the FakeLimiter before they are counted.
    ASSERT_TRUE(rig.server.WaitForLine([](const QString& l) { return l.contains("$23 $E7"); }));
    ASSERT_EQ(limiter.received.size(), 3);
    EXPECT_EQ(limiter.received[0], LimiterMessage::Make({0x88, 0x01, 0x01, 0x20, 0x00}));
    EXPECT_EQ(limiter.received[1], LimiterMessage::Make({0x83}));
    EXPECT_EQ(limiter.received[2], LimiterMessage::Make({0x88, 0x03, 0x01, 0x23, 0xE7}));
    // A limiter's alive enables the LMT menu but not the display menu;
    // DisplayUnitTakesOverTheMenus checks the reverse.
    EXPECT_TRUE(rig.core->Menus().lmt);
    EXPECT_FALSE(rig.core->Menus().display);

    rig.server.SendFrame(LimiterMessage::Make({0x8A}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(limiter.received.size(), 3); // a second alive asks for nothing
}

TEST(Dispatcher, DeviceInformationIsCachedFromTheStartUpAnswers) {
    ClientRig rig;
    FakeLimiter limiter(rig.server);
    limiter.area1[0x2000] = 3; // German
    // The three bytes at 0x23E7..0x23E9 form the serial number with the first byte most
    // significant: 0x01, 0x02, 0x03 give 0x010203 = 66051.
    limiter.area1[0x23E7] = 0x01;
    limiter.area1[0x23E8] = 0x02;
    limiter.area1[0x23E9] = 0x03;
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::SerialNumberArrived, 3000,
                              [&] { return rig.core->Device().serialNumber.has_value(); }));
    EXPECT_EQ(*rig.core->Device().serialNumber, 66051u);
    EXPECT_EQ(rig.core->Device().limiterFirmware, (FirmwareVersion{2, 1, 7, 0}));
    EXPECT_EQ(rig.core->LimiterLanguage(), 3);

    // Part of the serial number's range is not the serial number.
    rig.server.SendFrame(ReadAnswer(1, 0x23E8, {9, 9}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(*rig.core->Device().serialNumber, 66051u);
}

TEST(Dispatcher, LanguageCodesMapToProgramOrder) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    // Codes 1 to 4 map to indices 0, 1, 3, 2 (3 and 4 swap places), and the codes outside that
    // range, 0 and 5, both fall back to index 4.
    const std::pair<uint8_t, int> rows[] = {{1, 0}, {2, 1}, {3, 3}, {4, 2}, {0, 4}, {5, 4}};
    for (auto [code, index] : rows) {
        rig.server.SendFrame(ReadAnswer(1, 0x2000, {code}));
        ASSERT_TRUE(rig.Settle());
        EXPECT_EQ(rig.core->LimiterLanguage(), index) << int(code);
    }
}

TEST(Dispatcher, UnknownDataAndIllegalAnswersAreBoxesOnlyInServiceMode) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    // The same two frames are sent twice: outside service mode they show nothing, and inside it
    // each gives a box, in arrival order.
    rig.server.SendFrame(LimiterMessage::Make({0x8E, 1}));
    rig.server.SendFrame(ReadAnswer(6, 0, {1}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    rig.core->SetServiceMode(true);
    rig.server.SendFrame(LimiterMessage::Make({0x8E, 1}));
    rig.server.SendFrame(ReadAnswer(6, 0, {1}));
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Unknown data: $8E $01 "));
    EXPECT_EQ(rig.prompts.Log()[1].text,
              QStringLiteral("Illegal command: $89 $01 $06 $00 $00 $01 "));
    EXPECT_EQ(rig.core->ReceiveCount(), 1u);
}

TEST(Dispatcher, NewerFirmwareFromTheUpdateCheckIsAnnounced) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    // The update check's firmware is 2.1.9: the device report 2.1.7 is older and is announced
    // once, while 2.2.0 is newer and adds no second announcement.
    rig.core->SetLatestFirmware(FirmwareVersion{2, 1, 9, 0});
    int announced = 0;
    QObject::connect(rig.core.get(), &ClientCore::FirmwareUpdateAvailable, [&] { ++announced; });
    rig.server.SendFrame(LimiterMessage::Make({0x84, 2, 1, 7, 0}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(announced, 1);
    rig.server.SendFrame(LimiterMessage::Make({0x84, 2, 2, 0, 0}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(announced, 1);
}

TEST(Dispatcher, DisplayUnitTakesOverTheMenus) {
    ClientRig rig;
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.Login());
    rig.server.SendFrame(LimiterMessage::Make({0x95, 3, 1, 40, 0, 0, 0}));
    // After the display unit's frame the core sends a 0x92 request; waiting for that line means
    // the frame has been handled.
    ASSERT_TRUE(rig.server.WaitForLine(FrameToLine(LimiterMessage::Make({0x92}))));
    EXPECT_TRUE(rig.core->DisplayPresent());
    EXPECT_TRUE(rig.core->Menus().display);
    EXPECT_FALSE(rig.core->Menus().lmt);
    EXPECT_EQ(rig.core->Panel(StatusPanel::Device), QStringLiteral("Connected to LMT display"));
    ASSERT_TRUE(rig.core->Device().displayStatus.has_value());
    EXPECT_EQ(rig.core->Device().displayStatus->stateCode, 8);
    EXPECT_TRUE(rig.core->Device().displayStatus->microphoneConnected);
    // Reads now go to the display unit, area 0 only.
    limiter.received.clear();
    // Two reads are asked for, one in area 0 and one in area 1; the area 1 read never reaches the
    // display unit, so after Settle only the area 0 request has arrived, as a 0x9B frame.
    rig.core->GetDataFromEEPROM(0, 1, 6);
    rig.core->GetDataFromEEPROM(1, 0x2000, 1);
    ASSERT_TRUE(
        rig.server.WaitForLine([](const QString& l) { return l.startsWith("$FD $05 $9B"); }));
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(limiter.received.size(), 1);
    EXPECT_EQ(limiter.received[0], LimiterMessage::Make({0x9B, 6, 0, 0, 1}));
}

// --- Watchdogs ------------------------------------------------------------------------------

TEST(PresenceWatchdog, ExpiryForgetsTheDeviceAndClosesItsWindows) {
    ClientCore::Options options;
    // A 150 ms presence timeout lets the watchdog expire well inside the 3000 ms waits; waiting
    // for the firmware first means the start-up answers were through before the limiter fell
    // silent.
    options.presenceMs = 150;
    ClientRig rig(options);
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FirmwareInfoArrived, 3000,
                              [&] { return rig.core->Device().limiterFirmware.has_value(); }));
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::DevicesLost, 3000));
    EXPECT_FALSE(rig.core->LimiterPresent());
    EXPECT_TRUE(rig.core->Device().Empty());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Device),
              QStringLiteral("No device connected to server..."));
    // The watchdog fires once: no second loss while nothing answers.
    EXPECT_FALSE(WaitForSignal(rig.core.get(), &ClientCore::DevicesLost, 4 * options.presenceMs));
    EXPECT_TRUE(rig.core->Menus().lmt); // the menus are left as they are

    // Without a device nothing is sent; the next alive starts over.
    rig.server.ClearReceived();
    rig.core->GetDataFromEEPROM(0, 32, 3);
    ASSERT_TRUE(rig.Settle());
    // An empty FrameLines list shows that no frame left the client for this read.
    EXPECT_EQ(rig.server.FrameLines().size(), 0);
    limiter.received.clear();
    ASSERT_TRUE(rig.LimiterAppears());
    // A new alive repeats the full start-up: exactly three requests again.
    ASSERT_TRUE(rig.server.WaitForLine([](const QString& l) { return l.contains("$23 $E7"); }));
    EXPECT_EQ(limiter.received.size(), 3);
}

TEST(StatusPoll, WritesOnlyWhatTheStateAllows) {
    ClientRig rig;
    rig.server.greet = false;
    rig.server.answerLogin = false;
    rig.core->Connect(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(rig.server.WaitForConnection());
    rig.server.ClearReceived();
    rig.core->StatusPoll(); // not logged in: nothing
    ASSERT_TRUE(rig.Settle(false));
    EXPECT_EQ(rig.server.Received().size(), 1);

    rig.server.Send("Welcome!");
    rig.server.answerStatus = false;
    ASSERT_TRUE(rig.Settle());
    ASSERT_TRUE(rig.core->LoggedIn());
    rig.server.ClearReceived();
    rig.core->StatusPoll(); // no limiter: only STATUS, the server's link stays quiet
    ASSERT_TRUE(rig.Settle(false));
    EXPECT_EQ(rig.server.Received().first(), QStringLiteral("STATUS"));
    EXPECT_EQ(rig.server.Received().size(), 2);

    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(rig.Settle()); // the start-up requests are through
    rig.server.ClearReceived();
    rig.core->StatusPoll();
    ASSERT_TRUE(rig.Settle(false));
    // With the limiter present, the poll adds a 0x85 frame right after STATUS; further lines may
    // follow, hence the lower bound of three.
    ASSERT_GE(rig.server.Received().size(), 3);
    EXPECT_EQ(rig.server.Received()[0], QStringLiteral("STATUS"));
    EXPECT_EQ(rig.server.Received()[1], FrameToLine(LimiterMessage::Make({0x85})));
}

TEST(Disconnect, WaitsForTheServersQueueWhileADeviceAnswers) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    rig.server.Send("FDS: $30 $32 ");
    // "FDS: $30 $32" leaves the server busy; the predicate waits until ServerBusy is true, not
    // just for any FreeSlotsChanged.
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FreeSlotsChanged, 3000,
                              [&] { return rig.core->ServerBusy(); }));
    QList<bool> busy;
    QObject::connect(rig.core.get(), &ClientCore::BusyWait, [&](bool b) { busy << b; });
    // A disconnect while the server is busy is held back: the socket stays open, DisconnectPending
    // is set and BusyWait(true) is emitted once.
    rig.core->Disconnect();
    EXPECT_TRUE(rig.core->SocketConnected());
    EXPECT_TRUE(rig.core->DisconnectPending());
    EXPECT_EQ(busy, QList<bool>{true});
    // The idle FDS line, as in the FdsIdle row, lets the held-back disconnect finish and emits
    // BusyWait(false).
    rig.server.Send("FDS: $32 $32 ");
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::Disconnected, 3000));
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_FALSE(rig.core->SocketConnected());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Connection), QStringLiteral("Not connected"));
    EXPECT_EQ(rig.core->Panel(StatusPanel::Activity), QString());
}

TEST(Disconnect, ReleasesTheCacheAndReturnsToIdle) {
    ClientRig rig;
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FirmwareInfoArrived, 3000));
    int released = 0;
    QObject::connect(rig.core.get(), &ClientCore::DeviceInfoReleased, [&] { ++released; });
    // With nothing busy, Disconnect releases the cached device information at once: the count is
    // checked without any wait and must be exactly one.
    rig.core->Disconnect();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(rig.core->Device().Empty());
    EXPECT_EQ(rig.core->Menus(), MenuState{});
    EXPECT_EQ(rig.core->Panel(StatusPanel::Server), QString());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Device), QString());
}

TEST(Connect, FailureShowsTheErrorAndReturnsToIdle) {
    quint16 closedPort;
    {
        // Listening on port 0 gets a free port from the system; the probe closes at the end of the
        // block, so nothing listens there when the core connects.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    ProgramLanguage language;
    ScriptedPrompts prompts;
    ClientCore::Options options;
    options.netPort = closedPort;
    ClientCore core(language, prompts, options);
    core.Connect(QStringLiteral(" 127.0.0.1 "));
    // The Connecting panel is set synchronously, before any network answer.
    EXPECT_EQ(core.Panel(StatusPanel::Connection), QStringLiteral("Connecting..."));
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::ConnectFinished, 5000));
    ASSERT_EQ(prompts.Log().size(), 1);
    EXPECT_EQ(prompts.Log()[0].caption, QStringLiteral("Error"));
    // Only a non-empty error text is required, not any particular wording.
    EXPECT_FALSE(prompts.Log()[0].text.isEmpty());
    EXPECT_EQ(core.Panel(StatusPanel::Connection), QStringLiteral("Not connected"));
    EXPECT_EQ(core.Menus(), MenuState{});
}

TEST(ServiceMode, CountsReadRequestsAndAnswers) {
    ClientRig rig;
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(rig.server.WaitForLine([](const QString& l) { return l.contains("$23 $E7"); }));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.core->TransmitCount(), 0u); // counters stand still outside service mode
    rig.core->SetServiceMode(true);
    QList<std::pair<quint32, quint32>> captions;
    QObject::connect(rig.core.get(), &ClientCore::CountersChanged,
                     [&](quint32 tx, quint32 rx) { captions << std::make_pair(tx, rx); });
    rig.core->GetDataFromEEPROM(0, 1, 6);
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000));
    // One read request yields two counter updates: (1, 0) once the request is sent, then (1, 1)
    // once its answer is received.
    ASSERT_EQ(captions.size(), 2);
    EXPECT_EQ(captions[0], std::make_pair(1u, 0u));
    EXPECT_EQ(captions[1], std::make_pair(1u, 1u));
}

} // namespace
