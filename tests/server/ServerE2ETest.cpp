// lmtserver --headless against lmtsim on a pseudo-terminal, with raw TCP
// clients, a UDP discovery client and a syslog collector on 127.0.0.1.
#include "Frame.h"
#include "Wait.h"

#include <support/Process.h>
#include <support/RawClient.h>
#include <support/SyslogCollector.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using lmt::test::ChildProcess;
using lmt::test::RawClient;
using lmt::test::SimProcess;
using lmt::test::SyslogCollector;

namespace {

const QByteArray kMaster = "Lm9#Relay!7";

QByteArray ReadLine(std::initializer_list<uint8_t> payload) {
    return lmt::FrameToLine(lmt::LimiterMessage::Make(payload)).toLatin1();
}

class ServerE2E : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SimProcess sim;
    ChildProcess server;
    SyslogCollector syslog;
    quint16 netPort = 0;

    // Writes the ini (syslog to the collector), starts lmtsim and lmtserver.
    void StartAll(const QStringList& simArgs = {}, bool limiter = true) {
        ASSERT_TRUE(QFile::exists(lmt::test::ProgramPath("lmtsim"))) << "lmtsim not built";
        ASSERT_TRUE(sim.Start(QStringList({"lmt9", "--baud", "0"}) + simArgs));
        QFile ini(dir.filePath("LMT9Server.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n[Logging]\n"
                  "Enable logging=Enabled\nSyslogIP=127.0.0.1\nSyslogPort=" +
                  QByteArray::number(syslog.Port()) + "\n");
        ini.close();
        netPort = lmt::test::FreeTcpUdpPort();
        ASSERT_TRUE(server.Start(lmt::test::ProgramPath("lmtserver"),
                                 {"--headless", "--port", sim.Pty(), "--config-dir", dir.path(),
                                  "--net-port", QString::number(netPort), "--log-level", "2"}));
        ASSERT_TRUE(syslog.WaitFor("Starting LMT9 server"));
        if (limiter) {
            ASSERT_TRUE(syslog.WaitFor("Connected at port " + sim.Pty(), 5000));
        }
    }
    std::unique_ptr<RawClient> LoggedInClient() {
        auto client = std::make_unique<RawClient>();
        EXPECT_TRUE(client->Connect(netPort));
        EXPECT_TRUE(client->LogIn());
        return client;
    }
};

} // namespace

// What a new user does with nc: greeting, LOGIN, the master word, a frame
// line that reads the serial number.
TEST_F(ServerE2E, SearchLoginConnectThenAClientReadsTheSerialNumber) {
    StartAll();
    // The link came up with the login, then the 83 right after the 8A.
    ASSERT_FALSE(server.WaitForLine("2 Send System login 3").isNull());
    ASSERT_FALSE(server.WaitForLine("2 Receive Alive").isNull());
    ASSERT_FALSE(server.WaitForLine("2 Send Request Firmware").isNull());
    EXPECT_FALSE(server.WaitForLine("2 Receive Firmware info: 2.1 bld 7 SPC 0").isNull());

    RawClient nc;
    ASSERT_TRUE(nc.Connect(netPort));
    const QString localPort = QString::number(nc.socket.localPort());
    EXPECT_EQ(nc.ReadLine(), "LUMOR LMT9 communications server");
    nc.Send("LOGIN");
    EXPECT_TRUE(nc.ReadLine().startsWith("Login parameters: "));
    nc.Send(kMaster);
    EXPECT_EQ(nc.ReadLine(), "Welcome!");
    EXPECT_EQ(nc.ReadLine(), "STATUS");
    nc.Send("STATUS");
    ASSERT_EQ(nc.WaitFor("Server status"), "Server status");
    EXPECT_EQ(nc.ReadLine(), "LMT9 communication server V1.0 build 2");
    EXPECT_EQ(nc.ReadLine(), "Connected to the LMT9 at port " + sim.Pty());
    EXPECT_EQ(nc.ReadLine(), "Currently 1 clients are connected.");
    EXPECT_EQ(nc.ReadLine(), "Read/ write status: +R+W");

    nc.Send("$FD $05 $88 $03 $01 $23 $E7 $11 $6C $FF ");
    // 100234 = 01 87 8A
    const QString answer = nc.WaitFor("$FD $08 $89 ");
    EXPECT_TRUE(answer.startsWith("$FD $08 $89 $03 $01 $23 $E7 $01 $87 $8A "))
        << qPrintable(answer);
    nc.Send("BYE");
    EXPECT_EQ(nc.WaitFor("See you later...."), "See you later....");
    EXPECT_TRUE(nc.WaitClosed());
    // The master word itself never reaches the monitors or syslog.
    EXPECT_FALSE(server.AllOutput().contains(QString::fromLatin1(kMaster)));
    for (const QString& d : syslog.Got())
        EXPECT_FALSE(d.contains(QString::fromLatin1(kMaster)));
    EXPECT_TRUE(syslog.WaitFor("NetworkMonitor: Connecting from 127.0.0.1:" + localPort));
}

TEST_F(ServerE2E, SilentDeviceIsLostThenSearchedAndFoundAgain) {
    StartAll();
    auto client = LoggedInClient();
    sim.Write("silent on\n");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(syslog.WaitFor("Disconnected from port " + sim.Pty(), 6000));
    // Alive every 2 s, then three transmissions 500 ms apart, then the status tick.
    EXPECT_LT(timer.elapsed(), 5000);
    client->Send("STATUS");
    ASSERT_EQ(client->WaitFor("Server status"), "Server status");
    client->ReadLine();
    EXPECT_EQ(client->ReadLine(), "Not connected to the LMT9");

    syslog.Clear();
    sim.Write("silent off\n");
    ASSERT_TRUE(syslog.WaitFor("Connected at port " + sim.Pty(), 8000));
}

TEST_F(ServerE2E, ReadAnswersFollowTheirRequesterAndStatusGoesToAll) {
    StartAll();
    auto a = LoggedInClient();
    auto b = LoggedInClient();

    a->Send(ReadLine({0x88, 0x02, 0x00, 0x00, 0x10}));
    const QString answerA = a->WaitFor("$FD $07 $89 $02 $00 $00 $10 ");
    ASSERT_FALSE(answerA.isNull());
    // b sees no 89: everything before its STATUS answer has been read.
    b->Send("STATUS");
    QStringList beforeStatus;
    ASSERT_EQ(b->WaitFor("Server status", 3000, &beforeStatus), "Server status");
    for (const QString& l : beforeStatus)
        EXPECT_FALSE(l.startsWith("$FD $07 $89")) << qPrintable(l);

    b->Send(ReadLine({0x88, 0x01, 0x05, 0x00, 0x01}));
    ASSERT_FALSE(b->WaitFor("$FD $06 $89 $01 $05 $00 $01 ").isNull());
    a->Send("STATUS");
    beforeStatus.clear();
    ASSERT_EQ(a->WaitFor("Server status", 3000, &beforeStatus), "Server status");
    for (const QString& l : beforeStatus)
        EXPECT_FALSE(l.startsWith("$FD $06 $89")) << qPrintable(l);

    // The 86 answer to a's status request reaches both.
    a->Send(ReadLine({0x85}));
    EXPECT_FALSE(a->WaitFor("$FD $08 $86 ").isNull());
    EXPECT_FALSE(b->WaitFor("$FD $08 $86 ").isNull());
}

// Three clients reading at once over a paced line: every answer reaches the
// client that asked for it, and every client is served.
TEST_F(ServerE2E, ConcurrentReadersEachGetTheirOwnAnswers) {
    StartAll({"--baud", "38400"});
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(LoggedInClient());
    constexpr int kReads = 5;
    for (int round = 0; round < kReads; ++round)
        for (int i = 0; i < 3; ++i)
            clients[size_t(i)]->Send(ReadLine({0x88, 0x01, 0x00, 0x00, uint8_t(0x40 + i)}));
    for (int i = 0; i < 3; ++i) {
        const QString own = QStringLiteral("$FD $06 $89 $01 $00 $00 $%1 ").arg(0x40 + i, 2, 16);
        int answers = 0;
        for (int n = 0; n < kReads; ++n) {
            QStringList skipped;
            const QString line = clients[size_t(i)]->WaitFor("$FD $06 $89 ", 5000, &skipped);
            ASSERT_FALSE(line.isNull()) << "client " << i << " got " << answers << " answers";
            EXPECT_TRUE(line.startsWith(own)) << "client " << i << ": " << qPrintable(line);
            ++answers;
        }
    }
}

// Client A pipelines two reads in one TCP write; client B's read follows at
// a different moment each round, so over the rounds it lands at every point
// of A's two exchanges. Every answer must reach the client that asked.
TEST_F(ServerE2E, PipelinedReadsOfTwoClientsEachReachTheirAsker) {
    StartAll({"--baud", "38400"});
    auto a = LoggedInClient();
    auto b = LoggedInClient();
    const QByteArray readA1 = ReadLine({0x88, 11, 1, 0x00, 0x00});
    const QByteArray readA2 = ReadLine({0x88, 11, 1, 0x20, 0x00});
    const QByteArray readB = ReadLine({0x88, 11, 1, 0x01, 0x00});
    constexpr int kRounds = 200;
    int misrouted = 0, lost = 0;
    auto expect = [&](RawClient& client, const QString& own) {
        const QString line = client.WaitFor("$FD $10 $89 ", 2000);
        if (line.isNull())
            ++lost;
        else if (!line.startsWith(own))
            ++misrouted;
    };
    for (int round = 0; round < kRounds; ++round) {
        a->socket.write(readA1 + "\r\n" + readA2 + "\r\n");
        a->socket.flush();
        const int delayMs = round % 20; // A's two exchanges take about 17 ms
        if (delayMs > 0) {
            QTimer pause;
            pause.setSingleShot(true);
            pause.setTimerType(Qt::PreciseTimer);
            pause.start(delayMs);
            lmt::WaitForSignal(&pause, &QTimer::timeout, 1000);
        }
        b->Send(readB);
        expect(*a, "$FD $10 $89 $0B $01 $00 $00 ");
        expect(*a, "$FD $10 $89 $0B $01 $20 $00 ");
        expect(*b, "$FD $10 $89 $0B $01 $01 $00 ");
        if (lost + misrouted > 10)
            break; // broken for sure; spare the time-outs of the other rounds
    }
    EXPECT_EQ(misrouted, 0) << "of " << 3 * kRounds;
    EXPECT_EQ(lost, 0) << "of " << 3 * kRounds;
    // Nothing left over for either client.
    for (RawClient* client : {a.get(), b.get()}) {
        client->Send("STATUS");
        QStringList before;
        ASSERT_EQ(client->WaitFor("Server status", 3000, &before), "Server status");
        for (const QString& l : before)
            EXPECT_FALSE(l.startsWith("$FD $10 $89")) << qPrintable(l);
    }
}

// Three clients that each pipeline their reads share the line evenly: when
// the first has all its answers, each of the others has at least 95 % of
// its own (a relay that served one connection in bursts would leave the
// others far behind).
TEST_F(ServerE2E, ThreePipeliningClientsShareTheLineEvenly) {
    StartAll({"--baud", "38400"});
    constexpr int kReads = 90;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int k = 0; k < 3; ++k)
        clients.push_back(LoggedInClient());
    std::vector<int> got(3, 0);
    int misrouted = 0;
    std::vector<QByteArray> pending(3);
    bool oneDone = false;
    std::vector<int> atFirstDone;
    for (int k = 0; k < 3; ++k) {
        QTcpSocket& s = clients[size_t(k)]->socket;
        QObject::connect(&s, &QTcpSocket::readyRead, [&, k] {
            QByteArray& buffer = pending[size_t(k)];
            buffer += clients[size_t(k)]->socket.readAll();
            const QByteArray own = "$FD $10 $89 $0B $01 $0" + QByteArray::number(k + 1) + " $00 ";
            qsizetype nl;
            while ((nl = buffer.indexOf('\n')) >= 0) {
                const QByteArray line = buffer.left(nl);
                buffer.remove(0, nl + 1);
                if (!line.startsWith("$FD $10 $89"))
                    continue;
                misrouted += line.startsWith(own) ? 0 : 1;
                if (++got[size_t(k)] == kReads && !oneDone) {
                    oneDone = true;
                    atFirstDone = got;
                }
            }
        });
    }
    for (int k = 0; k < 3; ++k) {
        QByteArray all;
        for (int i = 0; i < kReads; ++i)
            all += ReadLine({0x88, 11, 1, uint8_t(k + 1), 0x00}) + "\r\n";
        clients[size_t(k)]->socket.write(all);
    }
    // 270 reads of about 5.7 ms on the device's side of the line; waiting
    // on one client, the others' lines are counted as they come.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(lmt::WaitForSignal(&clients[size_t(k)]->socket, &QTcpSocket::readyRead, 20000,
                                       [&] { return got[size_t(k)] >= kReads; }))
            << got[0] << " " << got[1] << " " << got[2];
    EXPECT_EQ(misrouted, 0);
    ASSERT_EQ(atFirstDone.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(atFirstDone[size_t(k)], kReads * 95 / 100)
            << "client " << k << " when the first was done: " << atFirstDone[0] << " "
            << atFirstDone[1] << " " << atFirstDone[2];
}

// Reads again within 8 s after a power dip too short to miss an ACK (the
// limiter comes back logged out), and a client's own login frame is refused
// instead of logging the limiter out.
TEST_F(ServerE2E, LimiterThatLostItsLoginIsFoundAgain) {
    StartAll();
    auto client = LoggedInClient();
    const QByteArray read = ReadLine({0x88, 3, 1, 0x23, 0xE7});
    auto readsWithin = [&](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            client->Send(read);
            if (!client->WaitFor("$FD $08 $89 ", 400).isNull())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(readsWithin(2000));

    client->Send(ReadLine({0x8D, 0x00, 0x00}));
    client->socket.flush();
    EXPECT_FALSE(server.WaitForLine("1 Logincommand rejected: 127.0.0.1").isNull());
    EXPECT_TRUE(readsWithin(2000));

    sim.Write("unplug 1\n");
    QElapsedTimer sinceUnplug;
    sinceUnplug.start();
    // Quiet during the dip itself, so that no frame of ours is given up and
    // only the alive can tell.
    ASSERT_FALSE(sim.WaitForLine("UNPLUGGED", 3000).isNull());
    ASSERT_FALSE(sim.WaitForLine("PLUGGED", 3000).isNull());
    EXPECT_TRUE(readsWithin(8000 - int(sinceUnplug.elapsed())))
        << "no answer " << sinceUnplug.elapsed() << " ms after the dip";
    // Either the alive told (the usual case), or, when the dip swallowed all
    // three transmissions of a frame, the give-up did: the link was down and up.
    EXPECT_TRUE(syslog.Has("No answer to alive at port " + sim.Pty() + ": logging in again") ||
                syslog.Has("Disconnected from port " + sim.Pty()))
        << qPrintable(syslog.Got().join('|'));
}

TEST_F(ServerE2E, SilentClientHearsAMustLoginEvery500msAndIsDropped) {
    StartAll();
    RawClient quiet;
    QElapsedTimer timer;
    ASSERT_TRUE(quiet.Connect(netPort));
    timer.start();
    EXPECT_EQ(quiet.ReadLine(), "LUMOR LMT9 communications server");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(quiet.ReadLine(), "You must login first!");
    EXPECT_EQ(quiet.ReadLine(), "You didn't login. Goodbye....");
    EXPECT_TRUE(quiet.WaitClosed());
    EXPECT_GE(timer.elapsed(), 1400);
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_FALSE(server.WaitForLine("0 Disconnected from 127.0.0.1").isNull());
}

TEST_F(ServerE2E, DiscoveryAnswersTheExactRequest) {
    StartAll();
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    udp.writeDatagram("Request for LMT9 server\r\n", QHostAddress::LocalHost, netPort);
    ASSERT_FALSE(server.WaitForLine("1 Pinged by 127.0.0.1").isNull());
    EXPECT_FALSE(udp.hasPendingDatagrams());
    udp.writeDatagram("Request for LMT9 server", QHostAddress::LocalHost, netPort);
    ASSERT_TRUE(lmt::WaitForSignal(&udp, &QUdpSocket::readyRead, 3000));
    EXPECT_EQ(udp.receiveDatagram().data(), "Hello!");
}

TEST_F(ServerE2E, SigtermSaysGoodbyeToEveryClientAndToSyslog) {
    StartAll();
    auto a = LoggedInClient();
    auto b = LoggedInClient();
    server.Process()->terminate();
    EXPECT_EQ(a->WaitFor("Server shutdown... BYE"), "Server shutdown... BYE");
    EXPECT_EQ(b->WaitFor("Server shutdown... BYE"), "Server shutdown... BYE");
    EXPECT_TRUE(a->WaitClosed());
    EXPECT_TRUE(b->WaitClosed());
    EXPECT_TRUE(syslog.WaitFor("LMT9 server shutdown")) << qPrintable(syslog.Got().join('|'));
    ASSERT_TRUE(server.Process()->waitForFinished(5000))
        << qPrintable(server.ErrorOutput()) << qPrintable(server.AllOutput().right(2000));
    EXPECT_EQ(server.Process()->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.ExitCode(), 0);
}

TEST_F(ServerE2E, VanishedDeviceIsNoticedWithinOneSecond) {
    StartAll();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(sim.Terminate());
    const QString line = server.WaitForLine("0 " + sim.Pty() + ": ", 3000);
    ASSERT_FALSE(line.isNull());
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(syslog.WaitFor("Disconnected from port " + sim.Pty()));
    EXPECT_TRUE(server.Running()); // the search goes on
}

TEST_F(ServerE2E, DisplayUnitIsFoundByItsStatusProbe) {
    StartAll({"--display"}, false);
    ASSERT_FALSE(server.WaitForLine("2 Receive Display system status", 8000).isNull());
    auto client = LoggedInClient();
    client->Send("STATUS");
    ASSERT_EQ(client->WaitFor("Server status"), "Server status");
    client->ReadLine();
    EXPECT_EQ(client->ReadLine(), "Connected to the display at port " + sim.Pty());
    // Display status answers are relayed to every client.
    EXPECT_FALSE(client->WaitFor("$FD ", 4000).isNull());
}

TEST(ServerStart, NoSerialPortEndsWithTheMessageAndExitCode2) {
    QTemporaryDir dir;
    ChildProcess server;
    ASSERT_TRUE(
        server.Start(lmt::test::ProgramPath("lmtserver"),
                     {"--headless", "--port", dir.filePath("no-such-port"), "--config-dir",
                      dir.path(), "--net-port", QString::number(lmt::test::FreeTcpUdpPort())}));
    ASSERT_TRUE(server.Process()->waitForFinished(5000));
    EXPECT_EQ(server.ExitCode(), 2);
    EXPECT_TRUE(server.ErrorOutput().contains(
        "No comport available for the LMT server. The program will now terminate!"));
    EXPECT_TRUE(QFile::exists(dir.filePath("LMT9Server.ini"))); // first start wrote the defaults
}

// Standard output on a pipe that nobody reads: the server drops monitor lines
// instead of stopping, and its clients are served as before.
TEST(ServerOutput, AServerWhoseStandardOutputIsNotReadStillServesItsClients) {
    QTemporaryDir dir;
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"lmt9", "--baud", "0"}));
    QFile ini(dir.filePath("LMT9Server.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n");
    ini.close();
    const QByteArray fifo = dir.filePath("stdout").toLocal8Bit();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);

    const quint16 netPort = lmt::test::FreeTcpUdpPort();
    QProcess server;
    server.setStandardOutputFile(QString::fromLocal8Bit(fifo));
    server.start(lmt::test::ProgramPath("lmtserver"),
                 {"--headless", "--port", sim.Pty(), "--config-dir", dir.path(), "--net-port",
                  QString::number(netPort), "--log-level", "2"});
    ASSERT_TRUE(server.waitForStarted(5000));
    QByteArray errors;
    ASSERT_TRUE(lmt::WaitForSignal(&server, &QProcess::readyReadStandardError, 5000, [&] {
        errors += server.readAllStandardError();
        return errors.contains("Connected to LMT:");
    })) << errors.constData();

    RawClient client;
    ASSERT_TRUE(client.Connect(netPort));
    ASSERT_TRUE(client.LogIn());
    // Each read gives about six monitor lines: the 4 KiB pipe is full long before the end.
    for (int i = 0; i < 100; ++i) {
        client.Send(ReadLine({0x88, 0x02, 0x00, 0x00, 0x10}));
        ASSERT_FALSE(client.WaitFor("$FD $07 $89 $02 $00 $00 $10 ").isNull()) << "read " << i;
    }
    char buf[8192];
    QByteArray out;
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
        out.append(buf, qsizetype(n));
    EXPECT_TRUE(out.contains("2 Send Read 2 bytes from")) << out.left(500).constData();
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(5000));
    ::close(reader);
}
