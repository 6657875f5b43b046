/*
 * Unit tests for ClientSession, driven one line at a time through HandleLine. A FakeContext
 * records what the session reports: monitor lines, queued frames, audit events and failed guesses.
 * Its fields steer the answers the session gets back, such as free slots, back-off delay, free
 * client place, audit refusal and held writes. SessionRig owns a context and a session whose send
 * callback collects every reply in `sent`. Most tests first call Challenge or LogIn, set the
 * password store or context flags, then check the Result, the rights and the recorded lines.
 */
#include <core/ClientSession.h>

#include "Cipher.h"
#include "Frame.h"
#include <core/PasswordStore.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lmt::server;

namespace {
// FakeContext::MasterWord returns this word. Sent after a challenge it grants full rights without
// a password, and wrapped in a password line it also gives read and write.
const QString kMaster = QStringLiteral("Lm9#Relay!7");

// Every override returns a constant or one of the fields below, so a test changes the session's
// view of the server by setting a field before the call.
struct FakeContext : SessionContext {
    PasswordStore store;
    QStringList monitor; // "LEVEL text"
    struct Queued {
        int slot;
        lmt::LimiterMessage message;
        Origin origin;
        ClientId requester;
    };
    // One entry per CommitTxSlot call; tests check its size to see whether a frame line reached
    // the transmit queue.
    QList<Queued> queued;
    // Only compared with 5 in FindFreeTXMessageSlot: above 5 gives slot 7, 5 or less gives NoSlot,
    // e.g. 3 makes HandleLine return WaitForSlot.
    int freeSlots = 50;
    bool service = false;
    // Returned for every peer by GuessDelayMs; a nonzero value makes a guess come back as Hold
    // with HoldMs equal to it (4000 in the back-off test).
    qint64 delay = 0;
    // Gets one peer per GuessFailed call, so its size counts the guesses the session judged wrong.
    QStringList guessesFrom;

    QString StatusLine() const override { return "Not connected to the LMT9"; }
    // The fixed 2 shows up in the STATUS reply as "Currently 2 clients are connected.".
    int ClientCount() const override { return 2; }
    const PasswordStore& Passwords() const override { return store; }
    QString MasterWord() const override { return kMaster; }
    bool ServiceMode() const override { return service; }
    // The Origin argument is ignored: client and server frames get the same slot 7 or NoSlot.
    int FindFreeTXMessageSlot(Origin) override { return freeSlots > 5 ? 7 : NoSlot; }
    void CommitTxSlot(int slot, const lmt::LimiterMessage& m, Origin o, ClientId r) override {
        queued << Queued{slot, m, o, r};
    }
    void NetworkMonitor(int level, const QString& text) override {
        monitor << QString::number(level) + ' ' + text;
    }
    qint64 GuessDelayMs(const QString&) override { return delay; }
    void GuessFailed(const QString& peer) override { guessesFrom << peer; }
    // Returned for any client id; false makes every step that would grant rights without a held
    // place refuse the session.
    bool placeFree = true;
    bool ClientPlaceFree(ClientId) const override { return placeFree; }

    QStringList audited; // "event peer rights slot reason"
    bool auditRefuses = false;
    bool writesHeld = false;
    void AuditEvent(const QString& event, const QString& peer, const QString& rights,
                    const QString& slot, const QJsonObject& details) override {
        QStringList words{event, peer, rights, slot, details.value("reason").toString()};
        words.removeAll(QString());
        audited << words.join(' ');
    }
    bool AuditFrame(const QString& peer, const QString& rights, const QString& slot,
                    const lmt::LimiterMessage& m) override {
        // The trimmed hex form makes the command one word, such as "$87", in the recorded line.
        QStringList words{"frame", peer, rights, slot, lmt::HexToString(m.Command()).trimmed()};
        words.removeAll(QString());
        audited << words.join(' ');
        // A false return tells the session the frame could not be audited; the audit test shows
        // such a write is then not queued.
        return !auditRefuses;
    }
    bool WritesHeld() const override { return writesHeld; }
};

// Members are built in declaration order, so context and sent exist before session, which takes a
// reference to the context and a callback appending to sent.
struct SessionRig {
    FakeContext context;
    QStringList sent;
    ClientSession session;
    // Session id 1 becomes the requester of every queued frame, as checked in the frame-line test.
    explicit SessionRig(const QString& peer)
        : session(1, peer, context, [this](const QString& l) { sent << l; }) {}

    // Sends LOGIN and drops the first 18 characters of the reply, the length of "Login parameters:
    // ", leaving the challenge itself.
    QString Challenge() {
        session.HandleLine("LOGIN");
        return sent.last().mid(18);
    }
    // Answers the challenge correctly, then clears sent and monitor so a test sees only what
    // follows. A remote peer logged in this way has no rights yet.
    void LogIn() {
        session.HandleLine(lmt::Calculatepass(Challenge()));
        sent.clear();
        context.monitor.clear();
    }
    void Password(const QByteArray& text) {
        session.HandleLine("LMT PASSWORD: " + lmt::EncodePassword(text, lmt::PasswordLineBlock));
    }
};

// Builds a frame from the payload and returns its line form, the text a client would type for it.
QString Line(std::initializer_list<uint8_t> payload) {
    return lmt::FrameToLine(lmt::LimiterMessage::Make(payload));
}
} // namespace

// A local peer gets read and write rights from the handshake alone; the challenge is 32 ASCII
// letters.
TEST(ClientSession, HandshakeGivesLocalClientsFullRights) {
    SessionRig rig("127.0.0.1");
    const QString challenge = rig.Challenge();
    ASSERT_EQ(challenge.size(), 32);
    for (QChar c : challenge)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    EXPECT_EQ(rig.session.HandleLine(lmt::Calculatepass(challenge)), ClientSession::Result::Done);
    // mid(1) skips the "Login parameters" reply from the challenge.
    EXPECT_EQ(rig.sent.mid(1), QStringList({"Welcome!", "STATUS"}));
    EXPECT_TRUE(rig.session.ReadRight());
    EXPECT_TRUE(rig.session.WriteRight());
    EXPECT_TRUE(rig.context.monitor.contains("1 Comm. password accepted from 127.0.0.1"));
}

TEST(ClientSession, RemoteClientNeedsAPasswordUnlessItUsedTheMasterWord) {
    // The same handshake from a remote address is asked for a password (SHOWBOX) and has no read
    // right.
    SessionRig remote("192.168.1.20");
    remote.session.HandleLine(lmt::Calculatepass(remote.Challenge()));
    EXPECT_EQ(remote.sent.mid(1), QStringList({"Welcome!", "STATUS", "SHOWBOX: PASSWORD"}));
    EXPECT_FALSE(remote.session.ReadRight());

    SessionRig master("192.168.1.21");
    master.Challenge();
    master.session.HandleLine(kMaster);
    EXPECT_EQ(master.sent.mid(1), QStringList({"Welcome!", "STATUS"}));
    EXPECT_TRUE(master.session.WriteRight());
    // The master word never reaches a monitor, even typed before LOGIN.
    SessionRig early("192.168.1.22");
    // No LOGIN came first, so there is no challenge to answer and the master word logs nothing in.
    early.session.HandleLine(kMaster);
    for (const QString& l : early.context.monitor + master.context.monitor)
        EXPECT_FALSE(l.contains(kMaster)) << qPrintable(l);
    EXPECT_FALSE(early.session.LoggedIn());
}

TEST(ClientSession, WrongAnswerDropsTheChallengeAndThreeStrikesEndTheSession) {
    SessionRig rig("192.168.1.20");
    const QString challenge = rig.Challenge();
    const QString answer = lmt::Calculatepass(challenge);
    rig.context.monitor.clear();
    QString wrong = answer;
    // Changing the first character guarantees a wrong answer whatever that character is: an 'a'
    // becomes 'b', anything else becomes 'a'.
    wrong[0] = wrong[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    EXPECT_EQ(rig.session.HandleLine(wrong), ClientSession::Result::Done);
    EXPECT_EQ(rig.sent.last(), "You must login first!");
    // The wrong handshake answer itself is echoed at level 0, unlike the line hidden in the
    // wrong-master-word test below.
    EXPECT_EQ(rig.context.monitor,
              QStringList({"0 ! Password rejected from 192.168.1.20", "0 ! 192.168.1.20: " + wrong,
                           "0   Client did not login"}));
    // The old challenge is gone: its right answer is now a failed line too.
    EXPECT_EQ(rig.session.HandleLine(answer), ClientSession::Result::Done);
    EXPECT_FALSE(rig.session.LoggedIn());
    // The third failure (here the empty line of a read time-out) ends it.
    EXPECT_EQ(rig.session.HandleLine(QString()), ClientSession::Result::Closed);
    EXPECT_EQ(rig.sent.mid(rig.sent.size() - 2),
              QStringList({"You must login first!", "You didn't login. Goodbye...."}));
}

TEST(ClientSession, ByeStatusAndClientVersion) {
    SessionRig rig("192.168.1.20");
    rig.LogIn();
    // A client version line is accepted with no reply.
    EXPECT_EQ(rig.session.HandleLine("LMT9 Client V1.0 build 3"), ClientSession::Result::Done);
    EXPECT_TRUE(rig.sent.isEmpty());
    rig.session.HandleLine("STATUS");
    // After a plain handshake from a remote peer the status ends in -R-W: neither right is held.
    EXPECT_EQ(rig.sent,
              QStringList({"Server status", "LMT9 communication server V1.0 build 2",
                           "Not connected to the LMT9", "Currently 2 clients are connected.",
                           "Read/ write status: -R-W"}));
    // BYE ends the session with a farewell reply.
    EXPECT_EQ(rig.session.HandleLine("BYE"), ClientSession::Result::Closed);
    EXPECT_EQ(rig.sent.last(), "See you later....");
}

TEST(ClientSession, PasswordLinesSetAndClearRights) {
    SessionRig rig("192.168.1.20");
    QTemporaryDir dir;
    ASSERT_TRUE(rig.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {"writer"}));
    rig.LogIn();

    struct Case {
        QByteArray password;
        bool read, write;
        int destroys;
    };
    // Each line replaces the rights before it. Passwords are case-sensitive ("Reader" fails and
    // clears the reader rights), and each accepted password gets exactly one DESTROY: PASSWORD.
    const Case cases[] = {
        {"reader", true, false, 1},   {"writer", true, true, 1},
        {"Reader", false, false, 0},  {"reader", true, false, 1},
        {"nothing", false, false, 0}, {kMaster.toLatin1(), true, true, 1},
    };
    for (const Case& c : cases) {
        rig.sent.clear();
        rig.Password(c.password);
        EXPECT_EQ(rig.session.ReadRight(), c.read) << c.password.constData();
        EXPECT_EQ(rig.session.WriteRight(), c.write) << c.password.constData();
        EXPECT_EQ(rig.sent.count("DESTROY: PASSWORD"), c.destroys) << c.password.constData();
    }
    rig.session.HandleLine("LMT PASSWORD: 0011"); // does not decipher: rights gone
    EXPECT_FALSE(rig.session.ReadRight());
    rig.session.HandleLine("STATUS");
    EXPECT_EQ(rig.sent.last(), "Read/ write status: -R-W");
}

// Rights take one of the three client places. Without a free one the session
// that would get them is refused like a fourth client and ends; the handshake
// of a remote client (no rights yet) and a client that already holds a place
// need none.
TEST(ClientSession, RightsComeOnlyWithAFreeClientPlace) {
    const QString full = "Maximum number of allowed clients is connected\r"; // CR LF on the wire
    SessionRig local("127.0.0.1");
    local.context.placeFree = false;
    // The local handshake would grant rights at once, so with no free place it is refused with the
    // full message, ends the session, and never sends Welcome.
    EXPECT_EQ(local.session.HandleLine(lmt::Calculatepass(local.Challenge())),
              ClientSession::Result::Closed);
    EXPECT_EQ(local.sent.last(), full);
    EXPECT_FALSE(local.sent.contains("Welcome!"));
    EXPECT_FALSE(local.session.ReadRight());
    EXPECT_TRUE(local.context.monitor.contains(
        "0 ! 127.0.0.1: all client places are taken; connection closed"));

    SessionRig remote("192.168.1.20");
    QTemporaryDir dir;
    ASSERT_TRUE(remote.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {"writer"}));
    remote.context.placeFree = false;
    remote.LogIn(); // no rights, no place: logged in all the same
    EXPECT_TRUE(remote.session.LoggedIn());
    // A wrong password grants nothing, so no place is needed and nothing is sent; only a password
    // that would grant rights meets the full-places refusal.
    remote.Password("wrong"); // no match: an ordinary wrong password
    EXPECT_TRUE(remote.sent.isEmpty());
    // Each granting password (reader, writer or master word) ends a session that holds no place,
    // and the only reply is the full message.
    for (const QByteArray& password :
         {QByteArray("reader"), QByteArray("writer"), kMaster.toLatin1()}) {
        SessionRig rig("192.168.1.20");
        // Copies the store saved above so the fresh rig knows the same passwords.
        rig.context.store = remote.context.store;
        rig.context.placeFree = false;
        rig.LogIn();
        EXPECT_EQ(rig.session.HandleLine("LMT PASSWORD: " +
                                         lmt::EncodePassword(password, lmt::PasswordLineBlock)),
                  ClientSession::Result::Closed)
            << password.constData();
        EXPECT_EQ(rig.sent, QStringList{full});
        EXPECT_FALSE(rig.session.ReadRight());
    }

    // A place once taken is kept when the password line comes again.
    remote.context.placeFree = true;
    remote.Password("reader");
    remote.context.placeFree = false;
    remote.sent.clear();
    remote.Password("writer");
    // The reader password took a place while one was free, so the writer password upgrades rights
    // with only its usual DESTROY reply even though placeFree is now false.
    EXPECT_EQ(remote.sent, QStringList{"DESTROY: PASSWORD"});
    EXPECT_TRUE(remote.session.WriteRight());
}

TEST(ClientSession, SilenceAfterLoginGivesAMonitorLineByRights) {
    // An empty line after a rights-less login gives a level 1 "Client didn't login" monitor line.
    SessionRig none("192.168.1.20");
    none.LogIn();
    none.session.HandleLine(QString());
    EXPECT_EQ(none.context.monitor, QStringList({"1 Client didn't login 192.168.1.20: "}));

    // A local session with rights gets a level 0 line for the same silence, and the session sends
    // nothing.
    SessionRig local("127.0.0.1");
    local.LogIn();
    local.session.HandleLine(QString());
    EXPECT_EQ(local.context.monitor, QStringList({"0 ! 127.0.0.1: "}));
    EXPECT_TRUE(local.sent.isEmpty());
}

TEST(ClientSession, FrameLinesAreCheckedAndQueuedWithTheClientAsRequester) {
    SessionRig rig("192.168.1.20");
    QTemporaryDir dir;
    ASSERT_TRUE(rig.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {}));
    rig.LogIn();
    rig.Password("reader");

    const QString read = Line({0x88, 0x03, 0x01, 0x23, 0xE7});
    const QString reset = Line({0x80});
    const QString crcF8 = Line({0x87, 0x01}); // CRC FC4E travels escaped
    struct Case {
        QString line;
        bool queued;
        QString monitor; // expected line at level 0/1 (empty: none)
    };
    // Frame lines are matched case-insensitively (the lowercased read is queued). A write-class
    // command from a reader is rejected at level 1, and malformed framing is echoed at level 0. A
    // wrong CRC reports the expected bytes, and a line without the end byte reports the missing
    // EOT.
    const Case cases[] = {
        {read, true, {}},
        {read.toLower(), true, {}},
        {reset, false, "1 Writecommand rejected: 192.168.1.20"},
        {crcF8, false, "1 Writecommand rejected: 192.168.1.20"},
        {"$FE $01 $8A $03 $F3 $FF ", false, "0 ! 192.168.1.20: $FE $01 $8A $03 $F3 $FF "},
        {"$FD $11 $8A $03 $F3 $FF ", false, "0 ! 192.168.1.20: $FD $11 $8A $03 $F3 $FF "},
        {"$FD $01 $8A $03 $F4 $FF ", false, "0   CRC FAULT: should be $03 $F3 "},
        {"$FD $01 $8A $03 $F3 ", false, "0 Missing EOT!"},
    };
    for (const Case& c : cases) {
        rig.context.queued.clear();
        rig.context.monitor.clear();
        EXPECT_EQ(rig.session.HandleLine(c.line), ClientSession::Result::Done);
        EXPECT_EQ(rig.context.queued.size(), c.queued ? 1 : 0) << qPrintable(c.line);
        if (!c.monitor.isEmpty()) {
            EXPECT_TRUE(rig.context.monitor.contains(c.monitor)) << qPrintable(c.line);
        } else {
            // Every queued line leaves a level 2 echo with the peer address as the last monitor
            // line.
            EXPECT_EQ(rig.context.monitor.last(), "2 > 192.168.1.20: " + c.line);
        }
    }
    rig.context.queued.clear();
    rig.session.HandleLine(read);
    ASSERT_EQ(rig.context.queued.size(), 1);
    // The requester is the session id 1 given in SessionRig, and the origin marks the frame as a
    // client's.
    EXPECT_EQ(rig.context.queued[0].requester, 1u);
    EXPECT_EQ(rig.context.queued[0].origin, Origin::Client);
    EXPECT_EQ(rig.context.queued[0].message,
              lmt::LimiterMessage::Make({0x88, 0x03, 0x01, 0x23, 0xE7}));

    // Write rights let the write through; an 81 waits behind everything else.
    rig.Password(kMaster.toLatin1());
    rig.context.queued.clear();
    rig.session.HandleLine(crcF8);
    rig.session.HandleLine(Line({0x81}));
    ASSERT_EQ(rig.context.queued.size(), 2);
    EXPECT_EQ(rig.context.queued[0].message, lmt::LimiterMessage::Make({0x87, 0x01}));
    // The 81 frame is queued with Origin::Server rather than Client.
    EXPECT_EQ(rig.context.queued[1].origin, Origin::Server);

    // The limiter's login belongs to the server, write rights or not.
    for (uint8_t login : {0x8B, 0x8C, 0x8D}) {
        rig.context.queued.clear();
        rig.context.monitor.clear();
        rig.session.HandleLine(Line({login, 0x12, 0x34}));
        EXPECT_TRUE(rig.context.queued.isEmpty()) << int(login);
        EXPECT_TRUE(rig.context.monitor.contains("1 Logincommand rejected: 192.168.1.20"));
    }

    // No free slot: the line waits and is handed in again later.
    rig.context.freeSlots = 3;
    // freeSlots 3 is not above 5, so the fake returns NoSlot and the session asks to be called
    // again with the line.
    EXPECT_EQ(rig.session.HandleLine(read), ClientSession::Result::WaitForSlot);
}

// A read-only client reaches the limiter only with the requests a reader
// sends (lmtclient and lmtctl: 83, 85, 88, 8A, 92, 94, 9B); every other byte,
// listed as a write or not (82, 8F, 96, A0, F0 ...), is rejected like a write.
// A read-write client keeps every command but the limiter's login.
TEST(ClientSession, ReadOnlyClientsSendOnlyTheReadRequests) {
    // The only command bytes a reader may queue; each other one of the 256 must be refused.
    const QList<int> reads = {0x83, 0x85, 0x88, 0x8A, 0x92, 0x94, 0x9B};
    QTemporaryDir dir;
    SessionRig reader("192.168.1.20");
    ASSERT_TRUE(reader.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {}));
    reader.LogIn();
    reader.Password("reader");
    reader.sent.clear();
    SessionRig writer("192.168.1.21");
    writer.LogIn();
    writer.Password(kMaster.toLatin1());
    writer.sent.clear();
    // Every command byte is sent with the same payload to a reader and to a master-word writer.
    for (int command = 0; command < 256; ++command) {
        SCOPED_TRACE(command);
        const QString line = Line({uint8_t(command), 0x03, 0x01, 0x23, 0xE7});
        reader.context.queued.clear();
        reader.context.monitor.clear();
        EXPECT_EQ(reader.session.HandleLine(line), ClientSession::Result::Done);
        // 0x8B to 0x8D are the limiter-login commands, refused for both clients.
        const bool login = command >= 0x8B && command <= 0x8D;
        if (reads.contains(command)) {
            EXPECT_EQ(reader.context.queued.size(), 1);
        } else {
            EXPECT_TRUE(reader.context.queued.isEmpty());
            // Login commands get their own "Logincommand rejected" line, so only the others are
            // checked for the write rejection.
            if (!login) {
                EXPECT_TRUE(
                    reader.context.monitor.contains("1 Writecommand rejected: 192.168.1.20"));
            }
        }
        writer.context.queued.clear();
        writer.session.HandleLine(line);
        EXPECT_EQ(writer.context.queued.size(), login ? 0 : 1);
    }
    EXPECT_TRUE(reader.sent.isEmpty()); // no answer to a rejected line
    EXPECT_TRUE(writer.sent.isEmpty());
}

TEST(ClientSession, ServiceModeShowsTheRejectedLine) {
    SessionRig rig("192.168.1.20");
    rig.context.service = true;
    rig.LogIn();
    // The store is still empty here, so the empty password grants nothing; the reader password
    // below then gives read rights only.
    rig.Password(QByteArray()); // stays without rights
    QTemporaryDir dir;
    ASSERT_TRUE(rig.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {}));
    rig.Password("reader");
    const QString reset = Line({0x80});
    rig.session.HandleLine(reset);
    // In service mode the rejected line is appended to the monitor message after the peer.
    EXPECT_TRUE(rig.context.monitor.contains("1 Writecommand rejected: 192.168.1.20: " + reset));
}

// What a client typed reaches the monitors (and from them a terminal and
// syslog) with its control bytes visible and cut to a sane length: a remote
// client that only did the handshake cannot write lines of its own there.
TEST(ClientSession, PeerTextReachesTheMonitorEscapedAndCut) {
    // Each case shows how one class of byte is echoed: control bytes, ESC, DEL and characters
    // above 0x7E appear as \xHH. A typed backslash becomes \x5C, so typed text cannot pass for an
    // escape.
    SessionRig rig("192.168.1.20"); // logged in without a password: no rights
    rig.LogIn();
    const struct {
        QString line;
        QString shown;
    } cases[] = {
        {"x\rReadWrite client login 10.0.0.9", "x\\x0DReadWrite client login 10.0.0.9"},
        {"\x1b[2K\x1b[1A0 ReadWrite client login 10.0.0.9",
         "\\x1B[2K\\x1B[1A0 ReadWrite client login 10.0.0.9"},
        {QString("a\tb") + QChar(0x9B) + "c" + QChar(0x7F) + QChar(0xE9),
         "a\\x09b\\x9Bc\\x7F\\xE9"},
        {"back\\x0Dslash", "back\\x5Cx0Dslash"}, // a typed "\x0D" is no CR either
    };
    const QString prefix = "1 Client didn't login 192.168.1.20: ";
    for (const auto& c : cases) {
        rig.context.monitor.clear();
        rig.session.HandleLine(c.line);
        EXPECT_EQ(rig.context.monitor, QStringList{prefix + c.shown});
    }

    // A line of 1,000 characters is cut; the monitor line stays within bounds.
    rig.context.monitor.clear();
    rig.session.HandleLine(QString(1000, QLatin1Char('z')));
    ASSERT_EQ(rig.context.monitor.size(), 1);
    // Worked number: the prefix is 36 characters, 34 without the "1 " level, so kept = 256 - 34 =
    // 222 and the note reports 778 characters cut.
    const qsizetype kept = 256 - (prefix.size() - 2); // the level is not part of the text
    EXPECT_EQ(rig.context.monitor[0], prefix + QString(kept, QLatin1Char('z')) +
                                          QString(" [%1 characters cut]").arg(1000 - kept));

    // With read rights the frame-line echo is escaped the same way.
    QTemporaryDir dir;
    ASSERT_TRUE(rig.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {}));
    rig.Password("reader");
    rig.context.monitor.clear();
    rig.session.HandleLine("\x1b]0;owned\x07");
    // With read rights a line that is no frame goes to level 0 as "! peer: text", escaped the same
    // way.
    EXPECT_EQ(rig.context.monitor, QStringList{"0 ! 192.168.1.20: \\x1B]0;owned\\x07"});
}

TEST(ClientSession, ThreeWrongPasswordLinesEndTheSessionAndNoGuessIsShown) {
    SessionRig rig("192.168.1.20");
    QTemporaryDir dir;
    ASSERT_TRUE(rig.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {}));
    rig.LogIn();
    const QByteArray guesses[] = {"reades", "Lm9#Relay!8", "readers"};
    for (int i = 0; i < 3; ++i) {
        rig.context.monitor.clear();
        const auto result = rig.session.HandleLine(
            "LMT PASSWORD: " + lmt::EncodePassword(guesses[i], lmt::PasswordLineBlock));
        // The first two wrong passwords return Done and the third returns Closed; each one logs a
        // wrong-password line and counts as a guess.
        EXPECT_EQ(result, i < 2 ? ClientSession::Result::Done : ClientSession::Result::Closed);
        EXPECT_TRUE(rig.context.monitor.contains("0 ! Wrong password from 192.168.1.20"));
    }
    EXPECT_EQ(rig.sent.last(), "You didn't login. Goodbye....");
    EXPECT_EQ(rig.context.guessesFrom.size(), 3);
    // The empty password (Enter in an empty field) is no guess.
    SessionRig empty("192.168.1.21");
    empty.LogIn();
    // Five empty passwords neither count as guesses nor end the session.
    for (int i = 0; i < 5; ++i)
        empty.Password(QByteArray());
    EXPECT_TRUE(empty.context.guessesFrom.isEmpty());
    EXPECT_FALSE(empty.sent.contains("You didn't login. Goodbye...."));
}

TEST(ClientSession, AWrongMasterWordNeverReachesAMonitorLine) {
    SessionRig rig("192.168.1.20");
    rig.Challenge();
    rig.context.monitor.clear();
    rig.session.HandleLine("Lm9#Relay!8");
    // This wrong line is reported only by its length, 11 characters, instead of its text, yet it
    // still counts as one guess.
    EXPECT_EQ(rig.context.monitor, QStringList({"0 ! Password rejected from 192.168.1.20",
                                                "0 ! 192.168.1.20: (11 characters not shown)",
                                                "0   Client did not login"}));
    EXPECT_EQ(rig.context.guessesFrom, QStringList({"192.168.1.20"}));
    // Silence is no guess.
    rig.Challenge();
    // A new challenge followed by an empty line (a read time-out) adds no guess.
    rig.session.HandleLine(QString());
    EXPECT_EQ(rig.context.guessesFrom.size(), 1);
}

TEST(ClientSession, ABackedOffAddressHasItsGuessesHeldButNotTheRightAnswer) {
    SessionRig rig("192.168.1.20");
    rig.context.delay = 4000;
    const QString answer = lmt::Calculatepass(rig.Challenge());
    // A wrong line from a backed-off address is held for the delay instead of being judged, so no
    // attempt is used up.
    EXPECT_EQ(rig.session.HandleLine(kMaster), ClientSession::Result::Hold);
    EXPECT_EQ(rig.session.HoldMs(), 4000);
    EXPECT_FALSE(rig.session.LoggedIn());
    EXPECT_EQ(rig.session.Attempts(), 3); // not judged yet
    // The correct handshake answer passes at once even while the delay holds guesses.
    EXPECT_EQ(rig.session.HandleLine(answer), ClientSession::Result::Done);
    EXPECT_TRUE(rig.session.LoggedIn());
    QTemporaryDir dir;
    ASSERT_TRUE(rig.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {}));
    const QString password =
        "LMT PASSWORD: " + lmt::EncodePassword("reader", lmt::PasswordLineBlock);
    // A password line is a guess, so it is held while the delay is nonzero, even though it is
    // correct, and is judged only once the delay is 0.
    EXPECT_EQ(rig.session.HandleLine(password), ClientSession::Result::Hold);
    EXPECT_FALSE(rig.session.ReadRight());
    rig.context.delay = 0;
    EXPECT_EQ(rig.session.HandleLine(password), ClientSession::Result::Done);
    EXPECT_TRUE(rig.session.ReadRight());
}

// The audit hears every login with the entry that granted it, every refusal
// and every frame that changes the device before it is queued; a frame the
// audit cannot record is not queued, and while writes are held the client is
// told it may only read.
TEST(ClientSession, LoginsAndWritesReachTheAuditFirst) {
    SessionRig rig("192.168.1.20");
    // With a peer port set, the audit names the peer as address:port.
    rig.session.SetPeerPort(50123);
    QTemporaryDir dir;
    ASSERT_TRUE(rig.context.store.Save(dir.filePath("p.SPF"), {"reader"}, {"other", "writer"}));
    rig.LogIn();
    rig.Password("nope");
    rig.Password("writer");
    rig.session.HandleLine(Line({0x87, 0x01, 0x01, 0x00, 0x00, 0x63}));
    rig.session.HandleLine(Line({0x88, 0x01, 0x01, 0x00, 0x00}));
    // The writer password is the second write entry and is audited as W2. The 87 frame is audited
    // before it is queued, the 88 read is queued without an audit line, and both are queued.
    EXPECT_EQ(rig.context.audited, QStringList({"login_refused 192.168.1.20:50123 wrong password",
                                                "login 192.168.1.20:50123 read-write W2",
                                                "frame 192.168.1.20:50123 read-write W2 $87"}));
    EXPECT_EQ(rig.context.queued.size(), 2);

    rig.context.auditRefuses = true;
    rig.context.queued.clear();
    // With the audit refusing, the 81 write is not queued and the monitor says why, while the
    // following read still goes through.
    rig.session.HandleLine(Line({0x81}));
    rig.session.HandleLine(Line({0x88, 0x01, 0x01, 0x00, 0x00}));
    ASSERT_EQ(rig.context.queued.size(), 1); // the read only
    EXPECT_EQ(rig.context.queued[0].message.Command(), 0x88);
    EXPECT_TRUE(rig.context.monitor.contains(
        "1 Writecommand rejected: 192.168.1.20: the audit log cannot be written"));

    rig.context.writesHeld = true;
    rig.sent.clear();
    rig.session.HandleLine("STATUS");
    // Held writes show the write right as -W in the status even though the writer password granted
    // it.
    EXPECT_EQ(rig.sent.last(), "Read/ write status: +R-W");

    SessionRig local("127.0.0.1");
    local.session.HandleLine(lmt::Calculatepass(local.Challenge()));
    local.session.HandleLine("wrong");
    // The local handshake is audited as read-write with the "local" slot; the later stray line
    // adds no audit event.
    EXPECT_EQ(local.context.audited, QStringList({"login 127.0.0.1 read-write local"}));
    SessionRig master("192.168.1.21");
    master.Challenge();
    master.session.HandleLine("not the answer");
    master.Challenge();
    master.session.HandleLine(kMaster);
    // A wrong handshake answer is audited as a refusal, and the master word later as a master
    // login.
    EXPECT_EQ(master.context.audited,
              QStringList({"login_refused 192.168.1.21 wrong handshake answer",
                           "login 192.168.1.21 master master"}));
}
