// A fault soak of the whole relay: lmtsim lmt9 on a line that loses and
// corrupts frames (--drop, --corrupt), lmtserver --headless, and three
// clients that read known blocks over and over and check every byte. During
// the run the simulator's cable is pulled for a few seconds now and then
// (its "unplug" command). At the end: how many reads were answered, how many
// ended in the client's time-out (the failure a client sees), and how many
// wrong bytes were delivered — which must be none.
//   lmt_fault_soak [--bin DIR] [--seconds N | --minutes N] [--drop P] [--corrupt P]
//                  [--unplug S,S,...] [--timeout MS]
#include "Cipher.h"
#include "Frame.h"
#include "FrameLineCodec.h"
#include "Wait.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Blocks that do not change while the device runs: the settings and the
// time slots in the internal EEPROM, the serial number in the external one.
struct Block {
    // count is the number of bytes asked for. It is checked against the answer's length and echo
    // together with the bank and the address.
    uint8_t count, bank;
    uint16_t address;
    QByteArray reference; // learnt: two equal answers in a row
    QByteArray suspect;   // an answer that differed, until the next tells
    // While learning, this holds the previous answer. The reference is set only when the next
    // answer equals it.
    QByteArray lastLearn;
};

// All readers write to one Totals. They live on the main thread's event loop, so the counters are
// updated one handler at a time.
struct Totals {
    long requests = 0, answered = 0, timeouts = 0, wrongBytes = 0, wrongAnswers = 0, changed = 0;
    // Stays -1 until the first answer. main compares it with the end of the last cable pull to
    // decide whether reads came back.
    qint64 lastAnswerMs = -1;
};

// One TCP client that logs in and then keeps exactly one read outstanding. An answer or the
// time-out moves it to the next block in turn.
class Reader : public QObject {
public:
    Reader(int id, quint16 port, std::vector<Block>& blocks, Totals& totals, int timeoutMs,
           const QElapsedTimer& clock)
        : id_(id), blocks_(blocks), totals_(totals), clock_(clock) {
        // The timer is the wait for one answer. When it runs out, the time-out is counted and the
        // next read is sent, so a lost frame never stalls the reader.
        timer_.setSingleShot(true);
        timer_.setInterval(timeoutMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++totals_.timeouts;
            Next();
        });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] {
            std::fprintf(stderr, "fault soak: reader %d lost its connection\n", id_);
            lost_ = true;
        });
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
        // Readers start at different blocks. Next() advances before sending, so reader 0's first
        // read is block 1.
        block_ = size_t(id) % blocks_.size();
    }
    bool LoggedIn() const { return loggedIn_; }
    bool Lost() const { return lost_; }
    // Disconnecting every socket signal from this reader keeps late answers and closing
    // connections out of the totals once the run is over.
    void Stop() {
        stopped_ = true;
        timer_.stop();
        socket_.disconnect(this);
    }

private:
    // A line can be split across arrivals, so the unfinished tail stays in buffer_ until its
    // newline comes.
    void OnReadyRead() {
        buffer_ += socket_.readAll();
        for (qsizetype nl; (nl = buffer_.indexOf('\n')) >= 0;) {
            QByteArray line = buffer_.left(nl);
            buffer_.remove(0, nl + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            OnLine(QString::fromLatin1(line));
        }
    }
    void Send(const QString& line) { socket_.write(line.toLatin1() + "\r\n"); }
    void OnLine(const QString& line) {
        if (line == QLatin1String("LUMOR LMT9 communications server")) {
            Send(QStringLiteral("LOGIN"));
        } else if (line.startsWith(QLatin1String("Login parameters: "))) {
            // 18 is the length of "Login parameters: ". The rest of the line is what Calculatepass
            // answers.
            Send(lmt::Calculatepass(line.mid(18)));
        } else if (line == QLatin1String("Welcome!")) {
            loggedIn_ = true;
            Next();
        } else if (line.startsWith(QLatin1String("$FD"))) {
            OnFrame(line);
        }
    }
    // Does nothing once the reader is stopped or has lost its connection. The request is command
    // 0x88 followed by count, bank and the address's high and low bytes, for example 0x23E7 as
    // 0x23, 0xE7.
    void Next() {
        if (stopped_ || lost_)
            return;
        block_ = (block_ + 1) % blocks_.size();
        const Block& b = blocks_[block_];
        const lmt::LimiterMessage m = lmt::LimiterMessage::Make(
            {0x88, b.count, b.bank, uint8_t(b.address >> 8), uint8_t(b.address & 0xFF)});
        ++totals_.requests;
        Send(lmt::FrameToLine(m));
        timer_.start();
    }
    // Frames that were not accepted, are not 0x89, or arrive with no read pending (after a
    // time-out) are dropped.
    void OnFrame(const QString& line) {
        const lmt::DecodedFrameLine f = lmt::DecodeFrameLine(line, lmt::FrameLineRules::Receive);
        if (f.status != lmt::FrameLineStatus::Accepted || f.message.Command() != 0x89 ||
            !timer_.isActive())
            return;
        Block& b = blocks_[block_];
        const lmt::LimiterMessage& m = f.message;
        // The answer must echo this request: its length is 5 + count (16 for 11 bytes) and
        // Data[2..5] repeat count, bank and address. Any other 0x89 answer is ignored, and the
        // timer keeps running.
        if (m.Length != 5 + b.count || m.Data[2] != b.count || m.Data[3] != b.bank ||
            m.Data[4] != (b.address >> 8) || m.Data[5] != (b.address & 0xFF))
            return; // not the answer to this request
        QByteArray data;
        // The data starts at Data[6], after the echoed fields.
        for (int i = 0; i < b.count; ++i)
            data.append(char(m.Data[size_t(6 + i)]));
        timer_.stop();
        ++totals_.answered;
        totals_.lastAnswerMs = clock_.elapsed();
        Check(b, data);
        Next();
    }
    // Against reference A: an answer B becomes the suspect. If A follows, B is counted wrong as a
    // one-off. If B follows, the device changed the block. If a third value C follows, B is
    // counted wrong and C becomes the suspect.
    void Check(Block& b, const QByteArray& data) {
        if (b.reference.isEmpty()) {
            if (data == b.lastLearn)
                b.reference = data;
            b.lastLearn = data;
            return;
        }
        if (data == b.reference) {
            if (!b.suspect.isEmpty())
                CountWrong(b);
            return;
        }
        if (b.suspect.isEmpty()) {
            b.suspect = data;
        } else if (data == b.suspect) {
            // Twice the same new value: the device changed the block.
            b.reference = data;
            b.suspect.clear();
            ++totals_.changed;
        } else {
            CountWrong(b);
            b.suspect = data;
        }
    }
    // Counts the suspect's bytes that differ from the reference, plus any beyond the reference's
    // length, then clears the suspect so it is counted once.
    void CountWrong(Block& b) {
        ++totals_.wrongAnswers;
        for (int i = 0; i < b.suspect.size(); ++i)
            totals_.wrongBytes +=
                (i >= b.reference.size() || b.suspect[i] != b.reference[i]) ? 1 : 0;
        std::fprintf(stderr, "fault soak: wrong answer for bank %d address %d: %s (expected %s)\n",
                     b.bank, b.address, b.suspect.toHex(' ').constData(),
                     b.reference.toHex(' ').constData());
        b.suspect.clear();
    }

    int id_;
    std::vector<Block>& blocks_;
    Totals& totals_;
    const QElapsedTimer& clock_;
    QTcpSocket socket_;
    QByteArray buffer_;
    QTimer timer_;
    size_t block_ = 0;
    bool loggedIn_ = false;
    bool lost_ = false;
    bool stopped_ = false;
};

// Listening on port 0 makes the system pick a free port. The probe closes when it goes out of
// scope, and the number is then handed to lmtserver.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fault soak of lmtserver against a faulty lmtsim line."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("bin"), QStringLiteral("Folder of lmtserver and lmtsim."),
         QStringLiteral("DIR"), QCoreApplication::applicationDirPath()},
        {QStringLiteral("seconds"), QStringLiteral("Length of the run."), QStringLiteral("N"),
         QStringLiteral("60")},
        {QStringLiteral("minutes"), QStringLiteral("Length of the run (instead of --seconds)."),
         QStringLiteral("N")},
        {QStringLiteral("drop"), QStringLiteral("Frames the line loses."), QStringLiteral("P"),
         QStringLiteral("0.01")},
        {QStringLiteral("corrupt"), QStringLiteral("Frames the line corrupts."),
         QStringLiteral("P"), QStringLiteral("0.01")},
        {QStringLiteral("unplug"), QStringLiteral("Cable pulls in seconds, spread over the run."),
         QStringLiteral("S,S,..."), QStringLiteral("1,2,20")},
        {QStringLiteral("timeout"), QStringLiteral("A client's wait for each answer."),
         QStringLiteral("MS"), QStringLiteral("4000")},
    });
    parser.process(app);
    // --minutes, when given, overrides --seconds.
    const double seconds = parser.isSet(QStringLiteral("minutes"))
                               ? parser.value(QStringLiteral("minutes")).toDouble() * 60
                               : parser.value(QStringLiteral("seconds")).toDouble();
    const QString bin = parser.value(QStringLiteral("bin"));
    QList<int> unplugs;
    for (const QString& s :
         parser.value(QStringLiteral("unplug")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        unplugs << s.toInt();
    const int timeoutMs = parser.value(QStringLiteral("timeout")).toInt();

    QTemporaryDir dir;
    QProcess sim;
    // The simulator always gets the same --seed value, whatever drop and corrupt rates are chosen.
    sim.start(bin + QStringLiteral("/lmtsim"),
              {QStringLiteral("lmt9"), QStringLiteral("--drop"),
               parser.value(QStringLiteral("drop")), QStringLiteral("--corrupt"),
               parser.value(QStringLiteral("corrupt")), QStringLiteral("--seed"),
               QStringLiteral("18")});
    QByteArray simOut;
    // Waits up to 5 s for the first full line of lmtsim's output, from which the port path is
    // taken by dropping its first four characters.
    if (!lmt::WaitForSignal(&sim, &QProcess::readyReadStandardOutput, 5000, [&] {
            simOut += sim.readAllStandardOutput();
            return simOut.contains('\n');
        })) {
        std::fprintf(stderr, "fault soak: lmtsim did not start\n");
        return 2;
    }
    const QString pty = QString::fromLatin1(simOut.left(simOut.indexOf('\n')).mid(4));
    QFile ini(dir.filePath(QStringLiteral("LMT9Server.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 2;
    // The server's settings file is written into the temporary config folder and makes it listen
    // on the loopback address only.
    ini.write("[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n");
    ini.close();
    const quint16 port = FreePort();
    QProcess server;
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(bin + QStringLiteral("/lmtserver"),
                 {QStringLiteral("--headless"), QStringLiteral("--port"), pty,
                  QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--net-port"),
                  QString::number(port), QStringLiteral("--log-level"), QStringLiteral("0")});
    QByteArray serverErr;
    // The relay is ready only once the server's stderr reports "Connected to LMT:". Otherwise the
    // run ends with code 2 and the text read so far.
    if (!lmt::WaitForSignal(&server, &QProcess::readyReadStandardError, 15000, [&] {
            serverErr += server.readAllStandardError();
            return serverErr.contains("Connected to LMT:");
        })) {
        std::fprintf(stderr, "fault soak: lmtserver did not find the limiter: %s\n",
                     serverErr.constData());
        return 2;
    }
    // From here on, both children's output is read and thrown away as it comes.
    QObject::connect(&sim, &QProcess::readyReadStandardOutput,
                     [&] { sim.readAllStandardOutput(); });
    QObject::connect(&server, &QProcess::readyReadStandardError,
                     [&] { server.readAllStandardError(); });

    std::vector<Block> blocks;
    // Eight 11-byte blocks in bank 0 at addresses 0, 11, … 77 (the last ends at 88, within 0x60),
    // plus the 3-byte block in bank 1, make 9 blocks in all.
    for (uint16_t a = 0; a + 11 <= 0x60; a += 11)
        blocks.push_back({11, 0, a, {}, {}, {}});
    blocks.push_back({3, 1, 0x23E7, {}, {}, {}});
    Totals totals;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<Reader>> readers;
    // The readers share the blocks, so what one reader learns as a reference also checks the
    // others' answers.
    for (int i = 0; i < 3; ++i)
        readers.push_back(std::make_unique<Reader>(i, port, blocks, totals, timeoutMs, clock));

    // The cable pulls, spread over the run; the last leaves a quarter of it to recover.
    qint64 lastUnplugEndMs = 0;
    for (int i = 0; i < unplugs.size(); ++i) {
        // Pulls start within the first three quarters of the run. For 60 s and "1,2,20" they start
        // at 11250, 22500 and 33750 ms and end at 12250, 24500 and 53750 ms.
        const qint64 at = qint64(seconds * 1000 * (i + 1) / (unplugs.size() + 1) * 0.75);
        lastUnplugEndMs = std::max(lastUnplugEndMs, at + unplugs[i] * 1000);
        // The duration is captured by value. The command "unplug N" goes to lmtsim's standard
        // input.
        QTimer::singleShot(int(at), &sim, [&sim, s = unplugs[i]] {
            std::fprintf(stderr, "fault soak: unplug %d s\n", s);
            sim.write(QByteArray("unplug ") + QByteArray::number(s) + "\n");
        });
    }
    // The readers work only through signals, so this loop runs them until the run's length has
    // passed.
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    for (auto& r : readers)
        r->Stop();

    long learnt = 0;
    for (const Block& b : blocks)
        learnt += b.reference.isEmpty() ? 0 : 1;
    bool lost = false;
    for (auto& r : readers)
        lost = lost || r->Lost();
    // Recovery means at least one answer arrived after the latest pull ended.
    const bool recovered = totals.lastAnswerMs > lastUnplugEndMs;
    std::printf("fault soak: %.0f s, lmtsim lmt9 --drop %s --corrupt %s, unplugs %s s, 3 clients, "
                "%zu blocks (%ld learnt)\n",
                seconds, qPrintable(parser.value(QStringLiteral("drop"))),
                qPrintable(parser.value(QStringLiteral("corrupt"))),
                qPrintable(parser.value(QStringLiteral("unplug"))), blocks.size(), learnt);
    std::printf("reads %ld, answered %ld, ended by the client's time-out %ld, wrong answers %ld, "
                "wrong bytes %ld, "
                "blocks the device changed %ld\n",
                totals.requests, totals.answered, totals.timeouts, totals.wrongAnswers,
                totals.wrongBytes, totals.changed);
    std::printf("reads answered after the last unplug: %s; connections lost: %s\n",
                recovered ? "yes" : "no", lost ? "yes" : "no");
    // Time-outs and wrong answers without wrong bytes do not fail the run. Wrong bytes, no answer
    // after the last pull, a lost connection or an unlearnt block do.
    const bool pass = totals.wrongBytes == 0 && recovered && !lost && learnt == long(blocks.size());
    std::printf("%d passed, %d failed\n", pass ? 1 : 0, pass ? 0 : 1);
    server.terminate();
    server.waitForFinished(5000);
    sim.terminate();
    sim.waitForFinished(5000);
    return pass ? 0 : 1;
}
