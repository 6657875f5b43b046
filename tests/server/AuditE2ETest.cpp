// The audit trail of lmtserver --headless against lmtsim, as an inspector
// meets it: the chain of a session checked by a computation of its own,
// --verify-audit and --audit-report on it, a kill in the middle of a burst of
// writes, and a log that cannot be written while the audit is required.
#include "Frame.h"

#include <support/Process.h>
#include <support/RawClient.h>
#include <support/TempDir.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using lmt::test::ChildProcess;
using lmt::test::RawClient;
using lmt::test::ReadFile;
using lmt::test::SimProcess;

namespace {

QByteArray Line(std::initializer_list<uint8_t> payload) {
    return lmt::FrameToLine(lmt::LimiterMessage::Make(payload)).toLatin1();
}

// Reads count bytes at bank/address through the server.
QByteArray ReadBytes(RawClient& client, uint8_t count, uint8_t bank, uint16_t address) {
    client.Send(Line({0x88, count, bank, uint8_t(address >> 8), uint8_t(address)}));
    for (int lines = 0; lines < 50; ++lines) {
        const QString line = client.WaitFor("$FD ", 5000);
        if (line.isNull())
            break;
        const auto frame = lmt::DecodeFrameLine(line, lmt::FrameLineRules::Receive);
        const lmt::LimiterMessage& m = frame.message;
        if (frame.status != lmt::FrameLineStatus::Accepted || m.Command() != 0x89 ||
            m.Data[2] != count || m.Data[3] != bank || m.Data[4] != (address >> 8) ||
            m.Data[5] != uint8_t(address))
            continue;
        QByteArray data;
        for (int i = 0; i < count; ++i)
            data += char(m.Data[6 + i]);
        return data;
    }
    ADD_FAILURE() << "no answer to the read of " << address;
    return {};
}

struct CommandRun {
    int exitCode = -1;
    QString out, err;
};

CommandRun Lmtserver(const QStringList& args) {
    QProcess p;
    p.start(lmt::test::ProgramPath("lmtserver"), args);
    CommandRun run;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
        return run;
    }
    run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The chain as an inspector checks it, without the server's code: the
// canonical text is the line with its hash member cut out.
struct IndependentRecord {
    QJsonObject fields;
    bool chained = false;
};
QList<IndependentRecord> CheckChain(const QByteArray& file) {
    QList<IndependentRecord> out;
    QByteArray prev(64, '0');
    qint64 seq = 0;
    for (const QByteArray& line : file.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype cut = line.lastIndexOf(",\"hash\":\"");
        const QByteArray canonical = line.left(cut) + "}";
        const QByteArray stated = line.mid(cut + 9, 64);
        IndependentRecord r;
        r.fields = QJsonDocument::fromJson(canonical).object();
        const QByteArray computed =
            QCryptographicHash::hash(prev + canonical, QCryptographicHash::Sha256).toHex();
        r.chained = cut > 0 && line.endsWith("\"}") && computed == stated &&
                    r.fields.value("prev").toString().toLatin1() == prev &&
                    r.fields.value("seq").toInteger() == seq + 1;
        prev = stated;
        seq = r.fields.value("seq").toInteger();
        out << r;
    }
    return out;
}

class AuditE2E : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SimProcess sim;
    ChildProcess server;
    quint16 netPort = 0;

    QString LogPath() const { return dir.filePath("LMT9Audit.log"); }

    void StartSim() { ASSERT_TRUE(sim.Start({"lmt9", "--baud", "0"})); }

    // The server on the simulator; returns once the limiter answered.
    void StartServer(const QByteArray& extraIni = {}) {
        if (!QFile::exists(dir.filePath("LMT9Server.ini")))
            lmt::test::WriteFile(dir.filePath("LMT9Server.ini"),
                                 "[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n" +
                                     extraIni);
        netPort = lmt::test::FreeTcpUdpPort();
        ASSERT_TRUE(server.Start(lmt::test::ProgramPath("lmtserver"),
                                 {"--headless", "--port", sim.Pty(), "--config-dir", dir.path(),
                                  "--net-port", QString::number(netPort), "--log-level", "2"}));
        ASSERT_FALSE(server.WaitForLine("Receive Firmware info").isNull());
    }
    std::unique_ptr<RawClient> Client() {
        auto client = std::make_unique<RawClient>();
        EXPECT_TRUE(client->Connect(netPort));
        EXPECT_TRUE(client->LogIn());
        return client;
    }
};

} // namespace

// A session through the line protocol: login, a threshold and a time-slot
// write, a refused login, 81. The chain matches one computed here, the
// events carry who did it, and the inspector's two commands read it.
TEST_F(AuditE2E, SessionChainVerifiesAndReportsAndAnEditedLineIsNamed) {
    StartSim();
    StartServer();
    auto a = Client();
    const QString portA = QString::number(a->socket.localPort());
    // As the client does: the values first, so the records hold what they replaced.
    const QByteArray threshold = ReadBytes(*a, 1, 0x01, 0x0000);
    const QByteArray saturday = ReadBytes(*a, 4, 0x01, 0x0150);
    ASSERT_EQ(threshold.size(), 1);
    ASSERT_EQ(saturday.size(), 4);
    const uint8_t newThreshold = uint8_t(threshold[0]) == 99 ? 98 : 99;
    const uint8_t newAttenuation = uint8_t(saturday[1]) == 6 ? 7 : 6;
    a->Send(Line({0x87, 0x01, 0x01, 0x00, 0x00, newThreshold}));
    a->Send(Line({0x87, 0x04, 0x01, 0x01, 0x50, uint8_t(saturday[0]), newAttenuation,
                  uint8_t(saturday[2]), uint8_t(saturday[3])}));

    RawClient b;
    ASSERT_TRUE(b.Connect(netPort));
    b.ReadLine();
    b.Send("LOGIN");
    ASSERT_TRUE(b.ReadLine().startsWith("Login parameters: "));
    b.Send("abcdefghijklmnopqrstuvwxyzABCDEF");
    EXPECT_EQ(b.ReadLine(), "You must login first!");
    b.Send("BYE");
    EXPECT_TRUE(b.WaitClosed());

    a->Send(Line({0x81}));
    ASSERT_FALSE(server.WaitForLine(" command 127.0.0.1:").isNull());
    a->Send("BYE");
    EXPECT_TRUE(a->WaitClosed());
    ASSERT_TRUE(server.Terminate());

    const QList<IndependentRecord> records = CheckChain(ReadFile(LogPath()));
    ASSERT_FALSE(records.isEmpty());
    QStringList seenA, seenB;
    for (const IndependentRecord& r : records) {
        EXPECT_TRUE(r.chained) << r.fields.value("seq").toInteger();
        const QJsonObject& f = r.fields;
        const QString peer = f.value("peer").toString();
        const QString what = f.value("event").toString() + ' ' + f.value("rights").toString() +
                             ' ' + f.value("slot").toString();
        if (peer == "127.0.0.1:" + portA)
            seenA << what;
        else if (peer.startsWith("127.0.0.1:"))
            seenB << what;
    }
    EXPECT_EQ(records.first().fields.value("event").toString(), "server_start");
    EXPECT_EQ(records.last().fields.value("event").toString(), "server_stop");
    EXPECT_EQ(seenA, QStringList({"login read-write local", "write read-write local",
                                  "write read-write local", "command read-write local",
                                  "disconnect read-write local"}));
    EXPECT_EQ(seenB, QStringList({"login_refused  ", "disconnect  "}));
    // The threshold write names what it replaced.
    const auto write = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.fields.value("event").toString() == "write";
    });
    ASSERT_NE(write, records.end());
    const QJsonObject details = write->fields.value("details").toObject();
    EXPECT_EQ(details.value("before").toString(), threshold.toHex().toUpper());
    EXPECT_EQ(details.value("data").toString(),
              QByteArray(1, char(newThreshold)).toHex().toUpper());

    // The inspector's commands.
    CommandRun verify = Lmtserver({"--config-dir", dir.path(), "--verify-audit"});
    EXPECT_EQ(verify.exitCode, 0) << qPrintable(verify.err);
    EXPECT_TRUE(verify.out.startsWith(
        QStringLiteral("%1 records, chain intact, first ").arg(records.size())))
        << qPrintable(verify.out);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const CommandRun report =
        Lmtserver({"--config-dir", dir.path(), "--audit-report",
                   QDate::currentDate().addDays(-1).toString(Qt::ISODate), today});
    EXPECT_EQ(report.exitCode, 0) << qPrintable(report.err);
    EXPECT_TRUE(report.out.contains(QStringLiteral("127.0.0.1:%1 read-write local  threshold %2 "
                                                   "\u2192 %3 dBA")
                                        .arg(portA)
                                        .arg(uint8_t(threshold[0]))
                                        .arg(newThreshold)))
        << qPrintable(report.out);
    // Only the slot that changed, from what it was.
    const auto dB = [](uint8_t v) {
        return v ? QStringLiteral("\u2212%1 dB").arg(v) : QStringLiteral("0 dB");
    };
    EXPECT_TRUE(report.out.contains(QStringLiteral("time slot 2 Saturday %1 \u2192 %2\n")
                                        .arg(dB(uint8_t(saturday[1])), dB(newAttenuation))))
        << qPrintable(report.out);
    EXPECT_FALSE(report.out.contains(QStringLiteral("time slot 1 "))) << qPrintable(report.out);

    // One line edited: that line is named.
    QList<QByteArray> lines = ReadFile(LogPath()).split('\n');
    const qsizetype edited = write - records.begin();
    lines[edited].replace("\"peer\":\"127.0.0.1:", "\"peer\":\"127.0.0.2:");
    lmt::test::WriteFile(LogPath(), lines.join('\n'));
    verify = Lmtserver({"--config-dir", dir.path(), "--verify-audit"});
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_TRUE(verify.err.startsWith(QStringLiteral("chain broken at record %1 (LMT9Audit.log "
                                                     "line %1, seq %1): ")
                                          .arg(edited + 1)))
        << qPrintable(verify.err);
}

// Killed in the middle of a burst of writes: every whole line verifies (a
// torn last one is reported as torn), and no write reached the limiter
// without its record.
TEST_F(AuditE2E, AKillDuringABurstLeavesNoWriteUnrecorded) {
    StartSim();
    StartServer();
    auto client = Client();
    constexpr int kBytes = 150; // the owner information, 0x3000-0x3095
    QByteArray before;
    for (int k = 0; k < kBytes; k += 10)
        before += ReadBytes(*client, 10, 0x01, uint16_t(0x3000 + k));
    ASSERT_EQ(before.size(), kBytes);
    QByteArray burst;
    for (int i = 0; i < kBytes; ++i)
        burst += Line({0x87, 0x01, 0x01, 0x30, uint8_t(i), uint8_t(before[i] ^ 0x5A)}) + "\r\n";
    client->socket.write(burst);
    client->socket.flush();
    // Killed once the limiter acknowledged a write and more are recorded.
    int recordedLines = 0;
    bool sending = false, acknowledged = false;
    while (recordedLines < 40 || !acknowledged) {
        const QString line = server.ReadLine();
        ASSERT_FALSE(line.isNull()) << recordedLines << " records seen";
        recordedLines += line.contains(" write 127.0.0.1:");
        sending = sending || line.contains("Send Write 1 bytes to EE 1");
        acknowledged = acknowledged || (sending && line.contains("Receive ACK"));
    }
    ::kill(server.Process()->processId(), SIGKILL);
    ASSERT_TRUE(server.Process()->waitForFinished(5000));

    const CommandRun verify = Lmtserver({"--config-dir", dir.path(), "--verify-audit"});
    EXPECT_EQ(verify.exitCode, 0) << qPrintable(verify.out + verify.err);
    QSet<int> recorded;
    for (const QByteArray& line : ReadFile(LogPath()).split('\n')) {
        const qsizetype cut = line.lastIndexOf(",\"hash\":\"");
        const QJsonObject f = QJsonDocument::fromJson(line.left(cut) + "}").object();
        if (f.value("event").toString() == "write")
            recorded << f.value("details").toObject().value("address").toString().toInt(nullptr,
                                                                                        16);
    }
    EXPECT_GE(recorded.size(), 40);

    client.reset();
    StartServer();
    client = Client();
    QByteArray after;
    for (int k = 0; k < kBytes; k += 10)
        after += ReadBytes(*client, 10, 0x01, uint16_t(0x3000 + k));
    ASSERT_EQ(after.size(), kBytes);
    int changed = 0;
    for (int i = 0; i < kBytes; ++i) {
        if (after[i] == before[i])
            continue;
        ++changed;
        EXPECT_TRUE(recorded.contains(0x3000 + i)) << "written without a record: " << i;
    }
    EXPECT_GT(changed, 0);
    ASSERT_TRUE(server.Terminate());
    EXPECT_EQ(Lmtserver({"--config-dir", dir.path(), "--verify-audit"}).exitCode, 0);
}

// [Audit] Required=TRUE and a log that cannot be written: the client is told
// it may only read, its write is refused and the limiter keeps its value;
// once the log can be written the write goes through after a gap record.
TEST_F(AuditE2E, ARequiredAuditThatCannotBeWrittenRefusesWrites) {
    StartSim();
    ASSERT_TRUE(QDir(dir.path()).mkdir("LMT9Audit.log")); // no file can be written there
    StartServer("[Audit]\nRequired=TRUE\n");
    EXPECT_TRUE(server.AllOutput().contains("0 ! Audit log cannot be written"));
    auto client = Client();
    client->Send("STATUS");
    EXPECT_EQ(client->WaitFor("Read/ write status: "), "Read/ write status: +R-W");
    const QByteArray threshold = ReadBytes(*client, 1, 0x01, 0x0000);
    ASSERT_EQ(threshold.size(), 1);
    const uint8_t other = uint8_t(threshold[0]) == 99 ? 98 : 99;
    client->Send(Line({0x87, 0x01, 0x01, 0x00, 0x00, other}));
    EXPECT_FALSE(
        server.WaitForLine("Writecommand rejected: 127.0.0.1: the audit log cannot be written")
            .isNull());
    EXPECT_EQ(ReadBytes(*client, 1, 0x01, 0x0000), threshold);

    ASSERT_TRUE(QDir(dir.path()).rmdir("LMT9Audit.log"));
    client->Send(Line({0x87, 0x01, 0x01, 0x00, 0x00, other}));
    EXPECT_EQ(ReadBytes(*client, 1, 0x01, 0x0000), QByteArray(1, char(other)));
    client->Send("STATUS");
    EXPECT_EQ(client->WaitFor("Read/ write status: "), "Read/ write status: +R+W");
    const QList<IndependentRecord> records = CheckChain(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].fields.value("event").toString(), "audit_gap");
    EXPECT_GE(records[0].fields.value("details").toObject().value("lost").toInteger(), 2);
    EXPECT_EQ(records[1].fields.value("event").toString(), "write");
}
