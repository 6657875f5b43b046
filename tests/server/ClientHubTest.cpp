#include "ClientHub.h"

#include "Cipher.h"
#include "Frame.h"
#include "MonitorHub.h"
#include "PasswordStore.h"
#include "Wait.h"
#include <support/FakeSerialLine.h>
#include <support/Process.h>
#include <support/RawClient.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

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
        EXPECT_EQ(clients[i]->ReadLine(), "LUMOR LMT9 communications server");
    }
    EXPECT_EQ(rig.hub.ConnectedClients(), 3);
    EXPECT_TRUE(rig.WaitLineStarting("0 Connecting from 127.0.0.1:"));
    clients[3] = std::make_unique<RawClient>();
    ASSERT_TRUE(clients[3]->Connect(rig.port));
    EXPECT_EQ(clients[3]->ReadLine(), "Maximum number of allowed clients is connected");
    EXPECT_TRUE(clients[3]->WaitClosed());
    EXPECT_EQ(rig.hub.ConnectedClients(), 3);
    EXPECT_EQ(accepted, QStringList(3, "127.0.0.1"));
    EXPECT_EQ(refused, QStringList{"127.0.0.1 all places taken"});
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

TEST(ClientHub, OneConnectionOnItsWayInPerRemoteAddress) {
    HubRig rig;
    auto from = [&](const char* address) {
        auto c = std::make_unique<RawClient>();
        EXPECT_TRUE(c->socket.bind(QHostAddress(QString::fromLatin1(address)), 0));
        EXPECT_TRUE(c->Connect(rig.port));
        return c;
    };
    auto first = from("127.0.0.2");
    EXPECT_EQ(first->ReadLine(), "LUMOR LMT9 communications server");
    auto second = from("127.0.0.2");
    EXPECT_EQ(second->ReadLine(), "Maximum number of allowed clients is connected");
    EXPECT_TRUE(rig.WaitLineStarting("1 ! 127.0.0.2: a login from this address is still pending"));
    auto other = from("127.0.0.3");
    EXPECT_EQ(other->ReadLine(), "LUMOR LMT9 communications server");
    // Once the first is in, the address may start another.
    first->Send("LOGIN");
    const QString challenge = first->ReadLine();
    first->Send(lmt::Calculatepass(challenge.mid(18)).toLatin1());
    EXPECT_EQ(first->WaitFor("SHOWBOX: PASSWORD"), "SHOWBOX: PASSWORD");
    auto third = from("127.0.0.2");
    EXPECT_EQ(third->ReadLine(), "LUMOR LMT9 communications server");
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
