#include <core/ClientHub.h>

#include "Cipher.h"
#include "Frame.h"
#include "Wait.h"
#include <core/MonitorHub.h>
#include <core/PasswordStore.h>
#include <support/FakeSerialLine.h>
#include <support/Process.h>
#include <support/RawClient.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace lmt::server;
using lmt::test::RawClient;

namespace {

struct HubRig {
    lmt::FakeSerialLine line;
    MonitorHub monitors;
    PasswordStore passwords;
    SerialEngine engine{line, monitors};
    ClientHub hub{engine, passwords, monitors};
    quint16 port = lmt::test::FreeTcpPort();
    QStringList lines;

    explicit HubRig(ClientConnection::Limits limits = {}) {
        hub.SetLimits(limits);
        hub.SetMasterWord("Lm9#Relay!7");
        engine.SetClientSink(&hub);
        QObject::connect(&monitors, &MonitorHub::LineAdded,
                         [this](MonitorKind, int level, const QString& text) {
                             lines << QString::number(level) + ' ' + text;
                         });
        EXPECT_TRUE(hub.Activate({QHostAddress::LocalHost}, port));
    }
    bool WaitLineStarting(const QString& prefix, int ms = 3000) {
        auto has = [&] {
            for (const QString& l : lines)
                if (l.startsWith(prefix))
                    return true;
            return false;
        };
        return has() || lmt::WaitForSignal(&monitors, &MonitorHub::LineAdded, ms, has);
    }
};

ClientConnection::Limits FastLimits() {
    ClientConnection::Limits l;
    l.readTimeoutMs = 60;
    return l;
}

} // namespace

TEST(ClientHub, GreetsThreeClientsAndRefusesTheFourth) {
    HubRig rig;
    // What the telemetry publishes as client_connected and client_refused.
    QStringList accepted, refused;
    QObject::connect(&rig.hub, &ClientHub::ClientAccepted,
                     [&](const QString& peer) { accepted << peer; });
    QObject::connect(&rig.hub, &ClientHub::ClientRefused,
                     [&](const QString& peer, const QString& why) { refused << peer + ' ' + why; });
    std::unique_ptr<RawClient> clients[4];
    for (int i = 0; i < 3; ++i) {
        clients[i] = std::make_unique<RawClient>();
        ASSERT_TRUE(clients[i]->Connect(rig.port));
        ASSERT_TRUE(clients[i]->LogIn()); // local: full rights, a client place
    }
    EXPECT_EQ(rig.hub.ConnectedClients(), 3);
    EXPECT_EQ(rig.hub.ClientsWithPlace(), 3);
    EXPECT_TRUE(rig.WaitLineStarting("0 Connecting from 127.0.0.1:"));
    clients[3] = std::make_unique<RawClient>();
    ASSERT_TRUE(clients[3]->Connect(rig.port));
    EXPECT_EQ(clients[3]->ReadLine(), "Maximum number of allowed clients is connected");
    EXPECT_TRUE(clients[3]->WaitClosed());
    EXPECT_EQ(rig.hub.ConnectedClients(), 3);
    EXPECT_EQ(accepted, QStringList(3, "127.0.0.1"));
    EXPECT_EQ(refused, QStringList{"127.0.0.1 all places taken"});
}

namespace {
std::unique_ptr<RawClient> From(const char* address, quint16 port) {
    auto c = std::make_unique<RawClient>();
    EXPECT_TRUE(c->socket.bind(QHostAddress(QString::fromLatin1(address)), 0));
    EXPECT_TRUE(c->Connect(port));
    return c;
}
} // namespace

// Connections on their way in hold no client place, from any address, the
// local one included; their number is bounded per address and in all. A
// connection let in while places were free is refused when it would get
// rights and all three are held.
TEST(ClientHub, PendingLoginsHoldNoPlaceAndAreBounded) {
    ClientConnection::Limits limits;
    limits.readTimeoutMs = 10000; // the connections wait in silence without a failed attempt
    HubRig rig(limits);
    const auto handshake = [](RawClient& c) {
        c.Send("LOGIN");
        const QString challenge = c.ReadLine();
        EXPECT_TRUE(challenge.startsWith("Login parameters: "));
        c.Send(lmt::Calculatepass(challenge.mid(18)).toLatin1());
        return c.ReadLine();
    };
    std::vector<std::unique_ptr<RawClient>> pending;
    for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        for (int i = 0; i < ClientHub::MaxPendingPerAddress; ++i) {
            pending.push_back(From(address, rig.port));
            EXPECT_EQ(pending.back()->ReadLine(), "LUMOR LMT9 communications server") << address;
        }
        auto more = From(address, rig.port);
        EXPECT_EQ(more->ReadLine(), "Maximum number of allowed clients is connected") << address;
        EXPECT_TRUE(rig.WaitLineStarting(QStringLiteral("1 ! %1: 3 logins from this address are "
                                                        "still pending; connection refused")
                                             .arg(QLatin1String(address))));
    }
    ASSERT_EQ(int(pending.size()), ClientHub::MaxPending);
    auto beyond = From("127.0.0.5", rig.port);
    EXPECT_EQ(beyond->ReadLine(), "Maximum number of allowed clients is connected");
    EXPECT_TRUE(
        rig.WaitLineStarting("1 ! 127.0.0.5: 12 logins are still pending; connection refused"));
    EXPECT_EQ(rig.hub.ClientsWithPlace(), 0);

    // The three local ones log in and take the places. With all of them held
    // a new connection is refused at the door, and one let in before is
    // refused when it would get rights (here by the master word).
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(handshake(*pending[size_t(i)]), "Welcome!");
    EXPECT_EQ(rig.hub.ClientsWithPlace(), 3);
    auto door = From("127.0.0.6", rig.port);
    EXPECT_EQ(door->ReadLine(), "Maximum number of allowed clients is connected");
    RawClient& late = *pending[3]; // from 127.0.0.2
    late.Send("LOGIN");
    EXPECT_TRUE(late.ReadLine().startsWith("Login parameters: "));
    late.Send("Lm9#Relay!7");
    EXPECT_EQ(late.ReadLine(), "Maximum number of allowed clients is connected");
    EXPECT_TRUE(late.WaitClosed());
    EXPECT_TRUE(rig.WaitLineStarting("0 ! 127.0.0.2: all client places are taken"));
}

namespace {
// Holds a connection from one address without ever logging in: LOGIN every
// 100 ms (no failed attempt), and back in at once whenever the server lets go.
class Squatter {
public:
    Squatter(const char* address, quint16 port) : address_(address), port_(port) {
        QObject::connect(&login_, &QTimer::timeout, [this] {
            if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
                socket_->write("LOGIN\r\n");
        });
        login_.start(100);
        Enter();
    }
    int entries = 0;

private:
    void Enter() {
        ++entries;
        if (socket_)
            socket_.release()->deleteLater();
        socket_ = std::make_unique<QTcpSocket>();
        socket_->bind(QHostAddress(QString::fromLatin1(address_)), 0);
        // Both with login_ as context: nothing comes back into a squatter
        // that the test has already destroyed.
        QObject::connect(socket_.get(), &QTcpSocket::disconnected, &login_,
                         [this] { QTimer::singleShot(0, &login_, [this] { Enter(); }); });
        socket_->connectToHost(QHostAddress::LocalHost, port_);
    }
    const char* address_;
    quint16 port_;
    QTimer login_;
    std::unique_ptr<QTcpSocket> socket_;
};
} // namespace

// Three addresses that keep reconnecting without logging in, each back in
// within milliseconds of being dropped at the login deadline, do not keep a
// client out: every attempt, each made right after a squatter came back in,
// gets in.
TEST(ClientHub, SquattersReconnectingDoNotKeepAClientOut) {
    ClientConnection::Limits limits;
    limits.loginDeadlineMs = 250;
    HubRig rig(limits);
    QTemporaryDir dir;
    ASSERT_TRUE(rig.passwords.Save(dir.filePath("p.SPF"), {"reader"}, {}));
    std::vector<std::unique_ptr<Squatter>> squatters;
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        squatters.push_back(std::make_unique<Squatter>(address, rig.port));
    const QByteArray password =
        "LMT PASSWORD: " + lmt::EncodePassword("reader", lmt::PasswordLineBlock).toLatin1();
    const auto reentries = [&] {
        int n = 0;
        for (const auto& s : squatters)
            n += s->entries;
        return n;
    };
    constexpr int Attempts = 12;
    int inside = 0;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // Right after a squatter re-entered: all three of them are in.
        const int before = reentries();
        lmt::WaitForSignal(&rig.monitors, &MonitorHub::LineAdded, 3000,
                           [&] { return reentries() > before && rig.hub.ConnectedClients() >= 3; });
        auto client = From("127.0.0.5", rig.port);
        if (client->LogIn() && client->WaitFor("SHOWBOX: PASSWORD") == "SHOWBOX: PASSWORD") {
            client->Send(password);
            if (client->WaitFor("DESTROY: PASSWORD") == "DESTROY: PASSWORD")
                ++inside;
        }
        client->Send("BYE");
        client->WaitClosed();
    }
    std::printf("legitimate client got in %d of %d attempts; squatters entered %d times\n", inside,
                Attempts, reentries());
    EXPECT_EQ(inside, Attempts);
    EXPECT_GT(reentries(), 3 + Attempts / 2); // they did keep coming back
}

TEST(ClientHub, SilentClientIsDroppedAfterThreeReadTimeouts) {
    HubRig rig(FastLimits());
    RawClient client;
    ASSERT_TRUE(client.Connect(rig.port));
    EXPECT_EQ(client.ReadLine(), "LUMOR LMT9 communications server");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.ReadLine(), "You must login first!");
    EXPECT_EQ(client.ReadLine(), "You didn't login. Goodbye....");
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_TRUE(rig.WaitLineStarting("0 Disconnected from 127.0.0.1"));
    EXPECT_EQ(rig.hub.ConnectedClients(), 0);
}

TEST(ClientHub, OverlongLineClosesOnlyThatConnection) {
    HubRig rig;
    RawClient good, bad;
    ASSERT_TRUE(good.Connect(rig.port));
    ASSERT_TRUE(good.LogIn());
    ASSERT_TRUE(bad.Connect(rig.port));
    EXPECT_EQ(bad.ReadLine(), "LUMOR LMT9 communications server");

    // 1,024 characters are still a line; 1,025 are not.
    bad.Send("LOGIN");
    EXPECT_TRUE(bad.ReadLine().startsWith("Login parameters: "));
    bad.Send(QByteArray(1024, 'x'));
    EXPECT_EQ(bad.ReadLine(), "You must login first!");
    bad.socket.write(QByteArray(5000, 'y'));
    EXPECT_TRUE(bad.WaitClosed());
    EXPECT_TRUE(rig.WaitLineStarting("0 ! 127.0.0.1: line too long"));

    good.Send("STATUS");
    EXPECT_EQ(good.WaitFor("Server status"), "Server status");
    EXPECT_TRUE(good.socket.state() == QAbstractSocket::ConnectedState);
}

TEST(ClientHub, ClientThatReadsNothingIsDroppedAndTheOthersGoOn) {
    HubRig rig;
    RawClient reader, sleeper;
    ASSERT_TRUE(reader.Connect(rig.port));
    ASSERT_TRUE(reader.LogIn());
    ASSERT_TRUE(sleeper.Connect(rig.port));
    ASSERT_TRUE(sleeper.LogIn());
    ASSERT_EQ(rig.hub.ConnectedClients(), 2);

    // 100 lines of 1,000 characters in one go: over 64 KiB wait for the
    // sleeper before the event loop could move any of it.
    const QString line = QString(1000, QLatin1Char('z'));
    for (int i = 0; i < 100 && rig.hub.ConnectedClients() == 2; ++i)
        rig.hub.SendToNetworkClientsProtocol(line);
    EXPECT_TRUE(rig.WaitLineStarting("0 ! 127.0.0.1: client does not read"));
    EXPECT_LT(rig.hub.ConnectedClients(), 2);
}

TEST(ClientHub, RelaysGoToLoggedInReadersOnly) {
    HubRig rig;
    RawClient in, out;
    ASSERT_TRUE(in.Connect(rig.port));
    ASSERT_TRUE(in.LogIn());
    ASSERT_TRUE(out.Connect(rig.port));
    EXPECT_EQ(out.ReadLine(), "LUMOR LMT9 communications server");

    const auto status = lmt::LimiterMessage::Make({0x86, 1, 2, 3, 4, 5, 6, 7});
    rig.hub.SendToNetworkClients(status);
    EXPECT_EQ(in.ReadLine(), lmt::FrameToLine(status));
    EXPECT_TRUE(rig.lines.contains("2 < " + lmt::FrameToLine(status)));
    rig.hub.SayGoodbye();
    EXPECT_EQ(in.ReadLine(), "Server shutdown... BYE");
    EXPECT_EQ(out.ReadLine(), "Server shutdown... BYE"); // goodbye goes to every client
    EXPECT_TRUE(in.WaitClosed());
    EXPECT_TRUE(out.WaitClosed());
}

TEST(ClientHub, PasswordGuessesAreCountedPerConnectionAndBackedOffPerAddress) {
    HubRig rig;
    LoginBackoff::Policy policy;
    policy.firstDelayMs = 400;
    rig.hub.SetBackoff(policy);
    const QByteArray wrong =
        "LMT PASSWORD: " + lmt::EncodePassword("guess", lmt::PasswordLineBlock).toLatin1();

    RawClient first;
    ASSERT_TRUE(first.Connect(rig.port));
    ASSERT_TRUE(first.LogIn());
    for (int i = 0; i < 3; ++i)
        first.Send(wrong);
    EXPECT_EQ(first.WaitFor("You didn't login. Goodbye...."), "You didn't login. Goodbye....");
    EXPECT_TRUE(first.WaitClosed());

    // The next connection from the address logs in at once (the handshake's
    // answer is no secret), but its next guess waits out the back-off, and
    // the lines behind it with it.
    RawClient second;
    ASSERT_TRUE(second.Connect(rig.port));
    ASSERT_TRUE(second.LogIn());
    QElapsedTimer timer;
    timer.start();
    second.Send(wrong);
    second.Send("STATUS");
    EXPECT_EQ(second.WaitFor("Server status"), "Server status");
    EXPECT_GE(timer.elapsed(), 350);
    EXPECT_EQ(rig.hub.Backoff().Failures("127.0.0.1"), 4);
    EXPECT_EQ(rig.lines.count("0 ! Wrong password from 127.0.0.1"), 4);
}

TEST(ClientHub, ALoginLoopIsDroppedAtTheLoginDeadline) {
    ClientConnection::Limits limits;
    limits.loginDeadlineMs = 400;
    HubRig rig(limits);
    RawClient looper;
    ASSERT_TRUE(looper.Connect(rig.port));
    EXPECT_EQ(looper.ReadLine(), "LUMOR LMT9 communications server");
    // LOGIN is no failed attempt, and each one comes before the read time-out.
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] { looper.Send("LOGIN"); });
    again.start(100);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(looper.WaitFor("You didn't login. Goodbye....", 3000),
              "You didn't login. Goodbye....");
    EXPECT_TRUE(looper.WaitClosed());
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(rig.WaitLineStarting("0 ! 127.0.0.1: no login within 0.4 s"));
}

TEST(ClientHub, ALoggedInClientWhoseOutputWaitsWithoutProgressIsDropped) {
    ClientConnection::Limits limits;
    limits.stallMs = 400;
    limits.maxUnreadOutput = 64 * 1024 * 1024; // only the stall can end it
    HubRig rig(limits);
    RawClient reader, frozen;
    ASSERT_TRUE(reader.Connect(rig.port));
    ASSERT_TRUE(reader.LogIn());
    ASSERT_TRUE(frozen.Connect(rig.port));
    ASSERT_TRUE(frozen.LogIn());
    frozen.socket.setReadBufferSize(1024); // takes no more from the system

    // A trickle, as the link's own lines come: the system's buffers take it
    // all for a while, and then nothing more reaches the frozen client.
    const QString line = QString(1000, QLatin1Char('z'));
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (int i = 0; i < 20; ++i)
            rig.hub.SendToNetworkClientsProtocol(line);
        reader.socket.readAll();
    });
    trickle.start(10);
    EXPECT_TRUE(rig.WaitLineStarting("0 ! 127.0.0.1: client does not read", 15000));
    trickle.stop();
    EXPECT_EQ(rig.hub.ConnectedClients(), 1);
    EXPECT_TRUE(reader.socket.state() == QAbstractSocket::ConnectedState);
}
