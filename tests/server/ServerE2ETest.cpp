// lmtserver --headless against lmtsim on a pseudo-terminal, with raw TCP
// clients, a UDP discovery client and a syslog collector on 127.0.0.1.
#include "Process.h"
#include "RawClient.h"

#include "Frame.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using lmt::test::ChildProcess;
using lmt::test::SimProcess;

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
    EXPECT_TRUE(answer.startsWith("$FD $08 $89 $03 $01 $23 $E7 $01 $87 $8A ")) << qPrintable(answer);
    nc.Send("BYE");
    EXPECT_EQ(nc.WaitFor("See you later...."), "See you later....");
    EXPECT_TRUE(nc.WaitClosed());
    // The master word itself never reaches the monitors or syslog.
    EXPECT_FALSE(server.AllOutput().contains(QString::fromLatin1(kMaster)));
    for (const QString& d : syslog.got)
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

    syslog.got.clear();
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
    EXPECT_TRUE(syslog.WaitFor("LMT9 server shutdown")) << qPrintable(syslog.got.join('|'));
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
    EXPECT_TRUE(server.Running());  // the search goes on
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
    ASSERT_TRUE(server.Start(lmt::test::ProgramPath("lmtserver"),
                             {"--headless", "--port", dir.filePath("no-such-port"), "--config-dir",
                              dir.path(), "--net-port", QString::number(lmt::test::FreeTcpUdpPort())}));
    ASSERT_TRUE(server.Process()->waitForFinished(5000));
    EXPECT_EQ(server.ExitCode(), 2);
    EXPECT_TRUE(server.ErrorOutput().contains(
        "No comport available for the LMT server. The program will now terminate!"));
    EXPECT_TRUE(QFile::exists(dir.filePath("LMT9Server.ini")));  // first start wrote the defaults
}
