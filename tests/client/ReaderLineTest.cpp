// The client's side of the server's line protocol: which lines it answers,
// what they do to the status panels, and how frame lines become messages.

#include "ClientRig.h"

#include <core/ClientTexts.h>
#include <core/ReceiveSlots.h>

#include <Cipher.h>
#include <Conversions.h>
#include <Frame.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;

namespace {

// --- Frame lines into receive slots ---------------------------------------------

struct FrameRow {
    const char* name;
    const char* line;
    FrameLineResult result;
    std::vector<uint8_t> payload; // Data[1..Length] when accepted
    uint16_t crc;
};

class FrameLineTable : public ::testing::TestWithParam<FrameRow> {};

TEST_P(FrameLineTable, ParsesLikeTheReader) {
    const FrameRow& row = GetParam();
    RXMessageSlot slot;
    slot.Full = true; // a stale flag must not survive a parse
    EXPECT_EQ(ParseFrameLine(QString::fromLatin1(row.line), slot), row.result);
    EXPECT_EQ(slot.Full, row.result == FrameLineResult::Accepted);
    if (row.result == FrameLineResult::Accepted) {
        ASSERT_EQ(slot.Message.Length, row.payload.size());
        for (size_t i = 0; i < row.payload.size(); ++i)
            EXPECT_EQ(slot.Message.Data[i + 1], row.payload[i]) << i;
        EXPECT_EQ(slot.Message.CRC, row.crc);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FrameLineTable,
    ::testing::Values(
        FrameRow{"Alive", "$FD $01 $8A $03 $F3 $FF ", FrameLineResult::Accepted, {0x8A}, 0x03F3},
        FrameRow{"LowerCaseDigits",
                 "$fd $01 $8a $03 $f3 $ff ",
                 FrameLineResult::Accepted,
                 {0x8A},
                 0x03F3},
        FrameRow{"WrongCrc", "$FD $01 $8A $03 $F4 $FF ", FrameLineResult::BadCrc, {}, 0},
        FrameRow{
            "LengthSeventeen", "$FD $11 $8A $03 $F3 $FF ", FrameLineResult::InvalidShape, {}, 0},
        FrameRow{"LengthZero", "$FD $00 $03 $F3 $FF ", FrameLineResult::InvalidShape, {}, 0},
        FrameRow{"NoEot", "$FD $01 $8A $03 $F3", FrameLineResult::InvalidShape, {}, 0},
        FrameRow{"NotSof", "$FE $01 $8A $03 $F3 $FF ", FrameLineResult::BadlyFormed, {}, 0},
        FrameRow{"NoTokens", "Server shutdown... BYE", FrameLineResult::BadlyFormed, {}, 0},
        FrameRow{"StuffedCrc",
                 "$FD $02 $87 $01 $F8 $0C $4E $FF ",
                 FrameLineResult::Accepted,
                 {0x87, 0x01},
                 0xFC4E},
        FrameRow{"ControlByteInPayload",
                 "$FD $02 $87 $F9 $0C $4E $FF ",
                 FrameLineResult::InvalidByte,
                 {},
                 0},
        FrameRow{
            "TokensWithoutBlanks", "$FD$01$8A$03$F3$FF", FrameLineResult::Accepted, {0x8A}, 0x03F3},
        // The EOT ends the frame: what follows it is not read.
        FrameRow{"TrailingTokens",
                 "$FD $01 $8A $03 $F3 $FF $00 $12 ",
                 FrameLineResult::Accepted,
                 {0x8A},
                 0x03F3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLine, StuffedPayloadByteIsRestored) {
    // A payload byte F8 travels as $F8 $08.
    LimiterMessage m = LimiterMessage::Make({0x87, 0x01, 0x01, 0x00, 0x03, 0xF8});
    RXMessageSlot slot;
    QString line;
    for (char c : EncodeFrame(m))
        line += HexToString(uint8_t(c));
    ASSERT_TRUE(line.contains(QLatin1String("$F8 $08 ")));
    ASSERT_EQ(ParseFrameLine(line, slot), FrameLineResult::Accepted);
    EXPECT_EQ(slot.Message, m);
}

// --- Protocol lines through a real connection ---------------------------------

// Lines before the login, and what the client writes back.
struct HandshakeRow {
    const char* name;
    QByteArray line;
    enum Answer { Nothing, Login, ChallengeAnswer } answer;
    const char* panel0;
};

class HandshakeTable : public ::testing::TestWithParam<HandshakeRow> {};

TEST_P(HandshakeTable, LineIsAnswered) {
    const HandshakeRow& row = GetParam();
    ClientRig rig;
    rig.server.greet = false;
    rig.server.answerLogin = false;
    rig.core->Connect(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(rig.server.WaitForConnection());
    ASSERT_TRUE(rig.SendAndSettle(row.line));
    QStringList answers = rig.server.Received();
    ASSERT_FALSE(answers.isEmpty());
    answers.removeLast(); // the sentinel's
    switch (row.answer) {
    case HandshakeRow::Nothing:
        EXPECT_EQ(answers, QStringList());
        break;
    case HandshakeRow::Login:
        EXPECT_EQ(answers, QStringList{QStringLiteral("LOGIN")});
        break;
    case HandshakeRow::ChallengeAnswer:
        EXPECT_EQ(answers, QStringList{Calculatepass(QString::fromLatin1(row.line.mid(18)))});
        break;
    }
    EXPECT_EQ(rig.core->Panel(StatusPanel::Connection), QString::fromLatin1(row.panel0));
}

const QByteArray kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFG"; // 33

INSTANTIATE_TEST_SUITE_P(
    Lines, HandshakeTable,
    ::testing::Values(HandshakeRow{"Greeting", "LUMOR LMT9 communications server",
                                   HandshakeRow::Login, "Negotiating..."},
                      HandshakeRow{"GreetingWithTrailingBlank", "LUMOR LMT9 communications server ",
                                   HandshakeRow::Nothing, "Connecting..."},
                      HandshakeRow{"Challenge", "Login parameters: " + kLetters.left(32),
                                   HandshakeRow::ChallengeAnswer, "Connecting..."},
                      HandshakeRow{"ShortChallenge", "Login parameters: " + kLetters.left(31),
                                   HandshakeRow::Nothing, "Connecting..."},
                      HandshakeRow{"LongChallenge", "Login parameters: " + kLetters,
                                   HandshakeRow::Nothing, "Connecting..."},
                      HandshakeRow{"WrongAnswer", "You must login first!", HandshakeRow::Login,
                                   "Negotiating..."}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that answers every "LOGIN" with "You must login first!" gets three
// tries, then the client gives up and closes.
TEST(ReaderLines, EndlessLoginRefusalsEndAfterThreeTries) {
    ClientRig rig;
    rig.server.answerLogin = false;
    int logins = 0;
    QObject::connect(&rig.server, &lmt::test::FakeServer::LineReceived, &rig.server,
                     [&](const QString& l) {
                         if (l == QLatin1String("LOGIN")) {
                             ++logins;
                             rig.server.Send("You must login first!");
                         }
                     });
    QString reason;
    QObject::connect(rig.core.get(), &ClientCore::Refused,
                     [&reason](const QString& r) { reason = r; });
    rig.core->Connect(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(WaitForSignal(&rig.server, &lmt::test::FakeServer::ConnectionClosed, 5000));
    EXPECT_EQ(logins, ClientSession::MaxLoginTries);
    EXPECT_EQ(reason, QStringLiteral("the server did not accept the login after 3 tries"));
    EXPECT_FALSE(rig.core->SocketConnected());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Connection), QStringLiteral("Failed to connect"));
    EXPECT_TRUE(rig.core->Menus().connect);
}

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
    rig.server.answerStatus = false;
    ASSERT_TRUE(rig.Login());
    for (const QByteArray& line : row.lines)
        rig.server.Send(line);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.core->Panel(row.panel), QString::fromUtf8(row.text));
}

std::vector<QByteArray> Block(const char* device, const char* rights) {
    return {"Server status", "LMT9 communication server V1.0 build 2", device,
            "Currently 1 clients are connected.", rights};
}

using P = StatusPanel;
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

TEST(ReaderLines, OverlongStatusLineEndsTheBlock) {
    ClientRig rig;
    rig.server.answerStatus = false;
    ASSERT_TRUE(rig.Login());
    rig.server.Send("Server status");
    rig.server.Send(QByteArray(250, 'x')); // over the 200 of a status line
    rig.server.Send("Disconnected from the LMT9");
    rig.server.Send("Currently 1 clients are connected.");
    rig.server.Send("Read/ write status: +R+W");
    ASSERT_TRUE(rig.Settle());
    // The rest of the block was read as ordinary lines, not as a status block.
    EXPECT_EQ(rig.core->Panel(StatusPanel::Server), QString());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Device), QString());
}

TEST(ReaderLines, OverlongLineIsDroppedAndReadingGoesOn) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    int frames = 0;
    QObject::connect(rig.core.get(), &ClientCore::MessageArrived, [&] { ++frames; });
    rig.server.Send(QByteArray(100000, '$'));
    rig.server.SendFrame(LimiterMessage::Make({0x8E}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(frames, 1);
}

TEST(ReaderLines, FrameLinesReachTheDispatcherAndBadOnesAreDroppedSilently) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    QList<LimiterMessage> seen;
    QObject::connect(rig.core.get(), &ClientCore::MessageArrived,
                     [&](const LimiterMessage& m) { seen << m; });
    rig.server.Send("$FD $01 $8E $F8 $0A $F8 $03 $FF "); // wrong CRC
    rig.server.Send("$FD $11 $8A $03 $F3 $FF ");
    rig.server.Send("Server shutdown... BYE");
    rig.server.Send("$FD $01 $8A $03 $F3 $FF ");
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Command(), 0x8A);
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    for (int i = 1; i <= ReceiveSlotCount; ++i)
        EXPECT_FALSE(rig.core->RxSlots().Slot(i).Full) << i;
}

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
    if (!row.box) {
        EXPECT_TRUE(rig.prompts.Log().isEmpty());
        return;
    }
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].text, QString::fromLatin1(row.box));
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Error"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FarewellTable,
    ::testing::Values(
        FarewellRow{"MaximumClients", "Maximum number of allowed clients is connected",
                    "Not connected", "The maximum number of clients is connected to the server!"},
        FarewellRow{"FailedLogin", "You didn't login. Goodbye....", "Failed to connect", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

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

} // namespace
