// The client's session with the server: the lines it answers before the
// login, the bounds on its lines, and frame lines on their way to the core.

#include "ClientRig.h"

#include <core/ReceiveSlots.h>

#include <Cipher.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;

namespace {

// --- Protocol lines through a real connection ---------------------------------

// Lines before the login, and what the client writes back.
struct HandshakeRow {
    // Each row's name becomes the test's suffix through the naming lambda of the instantiation, so
    // it must be a valid test name.
    const char* name;
    QByteArray line;
    // What the client is expected to write back for the row's line, apart from the sentinel's
    // answer that SendAndSettle adds at the end.
    enum Answer { Nothing, Login, ChallengeAnswer } answer;
    // The text the Connection panel should show once the line and the sentinel have been handled.
    const char* panel0;
};

class HandshakeTable : public ::testing::TestWithParam<HandshakeRow> {};

TEST_P(HandshakeTable, LineIsAnswered) {
    const HandshakeRow& row = GetParam();
    ClientRig rig;
    // With these two switches off, the row's line and the sentinel are the only lines the test
    // sends after the connection.
    rig.server.greet = false;
    rig.server.answerLogin = false;
    rig.core->Connect(QStringLiteral("127.0.0.1"));
    // The row's line is only sent once the server holds the connection, so it cannot go out before
    // a client is there.
    ASSERT_TRUE(rig.server.WaitForConnection());
    // SendAndSettle clears the received lines first, so the list below holds the client's answers
    // to the row's line followed by the sentinel's answer.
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
        // "Login parameters: " is 18 characters, so mid(18) is the challenge itself; the client
        // must answer it with Calculatepass of exactly those letters.
        EXPECT_EQ(answers, QStringList{Calculatepass(QString::fromLatin1(row.line.mid(18)))});
        break;
    }
    EXPECT_EQ(rig.core->Panel(StatusPanel::Connection), QString::fromLatin1(row.panel0));
}

// left(32) gives the accepted challenge, while left(31) and the full 33 letters give the short and
// long rows that get no answer.
const QByteArray kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFG"; // 33

// Only the exact greeting and the refusal line are answered with LOGIN; a trailing blank or a
// challenge of any length other than 32 gets nothing.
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
    // The server's own login answer is off so that the lambda below is the only thing answering
    // LOGIN.
    rig.server.answerLogin = false;
    int logins = 0;
    // Each LOGIN is counted and refused at once, so the exchange only ends when the client stops
    // trying.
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
    // The end is seen as the server losing the connection, which the client closes after its last
    // try.
    ASSERT_TRUE(WaitForSignal(&rig.server, &lmt::test::FakeServer::ConnectionClosed, 5000));
    EXPECT_EQ(logins, ClientSession::MaxLoginTries);
    EXPECT_EQ(reason, QStringLiteral("the server did not accept the login after 3 tries"));
    EXPECT_FALSE(rig.core->SocketConnected());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Connection), QStringLiteral("Failed to connect"));
    // After giving up, the connect entry is offered again.
    EXPECT_TRUE(rig.core->Menus().connect);
}

TEST(ReaderLines, OverlongStatusLineEndsTheBlock) {
    ClientRig rig;
    // The server does not answer the status poll itself, so the block sent below is the only
    // status text the client gets.
    rig.server.answerStatus = false;
    ASSERT_TRUE(rig.Login());
    rig.server.Send("Server status");
    rig.server.Send(QByteArray(250, 'x')); // over the 200 of a status line
    rig.server.Send("Disconnected from the LMT9");
    rig.server.Send("Currently 1 clients are connected.");
    rig.server.Send("Read/ write status: +R+W");
    // Settle returns only after the sentinel's answer, so every line above has been read by then.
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
    // A line that starts like a frame line but is far over any line bound.
    rig.server.Send(QByteArray(100000, '$'));
    rig.server.SendFrame(LimiterMessage::Make({0x8E}));
    ASSERT_TRUE(rig.Settle());
    // Exactly one message: the overlong line produced none, and the frame after it was still read.
    EXPECT_EQ(frames, 1);
}

TEST(ReaderLines, FrameLinesReachTheDispatcherAndBadOnesAreDroppedSilently) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    QList<LimiterMessage> seen;
    QObject::connect(rig.core.get(), &ClientCore::MessageArrived,
                     [&](const LimiterMessage& m) { seen << m; });
    rig.server.Send("$FD $01 $8E $F8 $0A $F8 $03 $FF "); // wrong CRC
    // Differs from the good frame on the last line only in its second byte, and must be dropped.
    rig.server.Send("$FD $11 $8A $03 $F3 $FF ");
    // A plain line between frame lines does not stop frames from being read.
    rig.server.Send("Server shutdown... BYE");
    rig.server.Send("$FD $01 $8A $03 $F3 $FF ");
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Command(), 0x8A);
    // Dropped frames raise no prompt.
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    // Receive slots are numbered from 1 to ReceiveSlotCount, and none may be left filled by a
    // dropped frame.
    for (int i = 1; i <= ReceiveSlotCount; ++i)
        EXPECT_FALSE(rig.core->RxSlots().Slot(i).Full) << i;
}

} // namespace
