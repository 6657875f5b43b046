// Measures lmtserver --headless against lmtsim paced like a 38400-baud line.
#include "Frame.h"
#include "Wait.h"

#include <support/DuplexLimit.h>
#include <support/LineTraceStats.h>
#include <support/RelayRig.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using lmt::bench::LineMs;

// The clock lmtsim's trace is written in.
double MonotonicUs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, tv_sec 5 and tv_nsec 250000 give 5000250 µs.
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// Waits without polling: a plain nested loop for the given time.
void Idle(int ms) {
    // The nested loop keeps handling events, so socket data is still read and split into lines
    // during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One logged-in connection to the server. Its arriving data is cut into complete lines, with CR
// removed, and queued in lines for TakeLine and the pipelined check.
struct Client {
    QTcpSocket socket;
    QByteArray buffer;
    QList<QByteArray> lines;

    Client() {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            buffer += socket.readAll();
            int nl;
            while ((nl = int(buffer.indexOf('\n'))) >= 0) {
                QByteArray l = buffer.left(nl);
                buffer.remove(0, nl + 1);
                if (l.endsWith('\r'))
                    l.chop(1);
                lines << l;
            }
        });
    }
    // Takes lines until one starts with prefix; checked on every arrival.
    bool TakeLine(const QByteArray& prefix, int ms, QByteArray* out = nullptr) {
        // Lines before the match are taken off and lost. Lines after it stay queued for the next
        // call.
        auto check = [&] {
            while (!lines.isEmpty()) {
                const QByteArray l = lines.takeFirst();
                if (l.startsWith(prefix)) {
                    if (out)
                        *out = l;
                    return true;
                }
            }
            return false;
        };
        return lmt::WaitForSignal(&socket, &QTcpSocket::readyRead, ms, check);
    }
    // LOGIN and the password go out in one write. Connecting and the "Welcome!" line each get up
    // to 3 s.
    bool Connect(quint16 port, const QByteArray& master) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(3000))
            return false;
        socket.write("LOGIN\r\n" + master + "\r\n");
        return TakeLine("Welcome!", 3000);
    }
    void Send(const QByteArray& line) { socket.write(line + "\r\n"); }
};

// The command name in the stat line can hold spaces, so fields are counted after the last ')'. The
// +2 skips ") ". The sum in clock ticks is divided by ticks per second, and the result is -1 if
// the file cannot be opened.
double CpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line (11, 12 here).
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

// Returns the rest of the first line that starts with key, trimmed (for example "1234 kB" after
// "VmRSS:"), or empty when the file or the key is missing.
QByteArray StatusValue(qint64 pid, const QByteArray& key) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(key.size()).trimmed();
    return {};
}

// A read of 11 bytes (0x0B) from bank 1. The address goes high byte first, so 0x0100 is sent as
// 0x01, 0x00.
QByteArray ReadRequest(uint16_t address) {
    return lmt::FrameToLine(lmt::LimiterMessage::Make(
                                {0x88, 11, 0x01, uint8_t(address >> 8), uint8_t(address & 0xFF)}))
        .toLatin1();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    QCoreApplication::applicationDirPath());
    const QCommandLineOption readsOpt("reads", "Pipelined reads.", "N", "1000");
    const QCommandLineOption samplesOpt("samples", "Round trips for the latency.", "N", "200");
    const QCommandLineOption idleOpt("idle-secs", "Idle CPU window.", "N", "60");
    const QCommandLineOption delayOpt(
        "answer-delay", "lmtsim works MS on each read between its ACK and its answer.", "MS", "0");
    const QCommandLineOption minRatioOpt("min-ratio",
                                         "Exit 1 when a pipelined run falls below this share of "
                                         "the full-duplex limit, or three clients differ by more "
                                         "than 5 %.",
                                         "R", "0");
    const QCommandLineOption clientsOpt("clients",
                                        "Pipelining clients: 1, 3, or both runs one after the "
                                        "other (1,3).",
                                        "N", "1,3");
    const QCommandLineOption traceOpt("trace",
                                      "lmtsim writes its line trace to FILE; the report says "
                                      "where the device's direction idled.",
                                      "FILE");
    p.addOptions(
        {binOpt, readsOpt, samplesOpt, idleOpt, delayOpt, minRatioOpt, clientsOpt, traceOpt});
    p.process(app);
    const QDir bin(p.value(binOpt));
    const int reads = p.value(readsOpt).toInt();
    const int samples = p.value(samplesOpt).toInt();
    const int idleSecs = p.value(idleOpt).toInt();
    const QString answerDelay = p.value(delayOpt);
    const double minRatio = p.value(minRatioOpt).toDouble();
    const QString tracePath = p.value(traceOpt);
    std::vector<int> runs;
    // Each comma-separated entry must be 1 or 3. "1,3" runs one client, then three, and anything
    // else exits with 2.
    for (const QString& n : p.value(clientsOpt).split(QLatin1Char(','))) {
        if (n != QLatin1String("1") && n != QLatin1String("3")) {
            std::fprintf(stderr, "--clients: 1, 3 or 1,3 expected\n");
            return 2;
        }
        runs.push_back(n.toInt());
    }

    QStringList simArgs{"--baud", "38400"};
    // --answer-delay is passed to lmtsim only when it is not "0".
    if (answerDelay != QLatin1String("0"))
        simArgs << "--answer-delay" << answerDelay;
    if (!tracePath.isEmpty())
        simArgs << "--trace" << tracePath;
    lmt::bench::RelayRig rig;
    if (!rig.Start(bin, simArgs))
        return 1;
    const quint16 port = rig.NetPort();
    const QByteArray master = "Lm9#Relay!7";
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>());
    Client& c = *clients[0];
    bool up = false;
    // Up to 50 attempts 100 ms apart give the server time to listen. abort() resets the socket
    // before each retry.
    for (int i = 0; i < 50 && !up; ++i) {
        up = c.Connect(port, master);
        if (!up) {
            c.socket.abort();
            Idle(100);
        }
    }
    if (!up) {
        std::fprintf(stderr, "server not reachable\n");
        return 1;
    }
    // Wait for the link.
    bool linked = false;
    // STATUS is asked up to 50 times, each with 300 ms for the "Connected to the LMT9" line.
    for (int i = 0; i < 50 && !linked; ++i) {
        c.Send("STATUS");
        linked = c.TakeLine("Connected to the LMT9", 300);
    }
    if (!linked) {
        std::fprintf(stderr, "link did not come up\n");
        return 1;
    }

    const QByteArray request = ReadRequest(0x0100);
    // Each byte of the line form is written with a '$', as the "$FD $10 $89" prefixes show, so
    // counting '$' counts bytes.
    const int requestBytes = int(request.count('$'));
    const double delayMs = answerDelay.toDouble();
    // An answer's size depends on its data (stuffing): measured for each
    // client's address. The device's time for one read (its ACK, its work,
    // its answer) is the limit of pipelined reads on the full-duplex line.
    std::vector<double> deviceMs;
    int answerBytes = 0;
    // Client k reads at 0x0100 + 0x100 × k, so its answers' stuffing, and so the device's time per
    // read, is measured once per address. The first answer's size is also kept for the report.
    for (int k = 0; k < 3; ++k) {
        c.lines.clear();
        c.Send(ReadRequest(uint16_t(0x0100 + 0x100 * k)));
        QByteArray answer;
        if (!c.TakeLine("$FD $10 $89", 3000, &answer)) {
            std::fprintf(stderr, "no answer to a read\n");
            return 1;
        }
        if (k == 0)
            answerBytes = int(answer.count('$'));
        deviceMs.push_back(lmt::bench::DeviceReadMs(int(answer.count('$')), delayMs));
    }

    // 1. Pipelined reads: each client writes all its requests in one go.
    // Every client reads its own addresses, so an answer that reaches the
    // wrong client is counted as such.
    for (int i = 0; i < 2; ++i) {
        // Together with c, this makes the three clients. A single-client run uses only clients[0].
        clients.push_back(std::make_unique<Client>());
        if (!clients.back()->Connect(port, master)) {
            std::fprintf(stderr, "second and third client not logged in\n");
            return 1;
        }
    }
    struct Run {
        int clients = 0;
        std::vector<double> rates; // reads/s of each client
        double share = 0;          // of the full-duplex limit
        double spread = 0;         // (fastest - slowest) / fastest
        int wrong = 0;
        double fromUs = 0, toUs = 0;
    };
    // Clients 0 to count-1 each write all their requests at once, so the server queues them all.
    // Answers are counted per client until each has reads of them.
    auto pipelined = [&](int count) {
        Run run;
        run.clients = count;
        QElapsedTimer t;
        std::vector<int> got(size_t(count), 0);
        std::vector<qint64> doneNs(size_t(count), 0);
        run.fromUs = MonotonicUs();
        t.start();
        for (int k = 0; k < count; ++k) {
            Client& cl = *clients[size_t(k)];
            cl.lines.clear();
            QByteArray all;
            for (int i = 0; i < reads; ++i)
                all += ReadRequest(uint16_t(0x0100 + 0x100 * k)) + "\r\n";
            cl.socket.write(all);
        }
        auto check = [&] {
            bool done = true;
            for (int k = 0; k < count; ++k) {
                Client& cl = *clients[size_t(k)];
                // The expected echo is count 0x0B, bank 01 and address high byte 1 + k. For k = 2
                // this is "$03", or 0x0300. Any other 0x89 answer counts as misrouted.
                const QByteArray own =
                    "$FD $10 $89 $0B $01 $0" + QByteArray::number(1 + k) + " $00 ";
                while (!cl.lines.isEmpty()) {
                    const QByteArray l = cl.lines.takeFirst();
                    if (!l.startsWith("$FD $10 $89"))
                        continue;
                    if (!l.startsWith(own))
                        ++run.wrong;
                    // The time is taken when a client's count reaches reads exactly, so later
                    // answers do not move it.
                    if (++got[size_t(k)] == reads)
                        doneNs[size_t(k)] = t.nsecsElapsed();
                }
                done = done && got[size_t(k)] >= reads;
            }
            return done;
        };
        // Waiting on one client, the others' lines pile up and are counted too.
        for (int k = 0; k < count; ++k)
            lmt::WaitForSignal(&clients[size_t(k)]->socket, &QTcpSocket::readyRead,
                               count * reads * 50 + 10000, [&] {
                                   // Every client's queue is drained on each arrival, not only the
                                   // one waited on. The wait allows count × reads × 50 + 10000 ms,
                                   // 160000 ms for 3 × 1000.
                                   check();
                                   return got[size_t(k)] >= reads;
                               });
        // One last pass picks up lines that arrived after the final wait ended.
        check();
        // Each client's rate over the time all of them were busy; the share
        // is the device's busy time the reads needed against that time.
        const qint64 endNs = *std::max_element(doneNs.begin(), doneNs.end());
        // The end is the latest client's finish. When none finished, the time elapsed so far is
        // used instead.
        const double elapsedMs = double(endNs > 0 ? endNs : t.nsecsElapsed()) / 1e6;
        run.toUs = run.fromUs + elapsedMs * 1000;
        lmt::bench::DuplexLimit limit;
        for (int k = 0; k < count; ++k) {
            run.rates.push_back(got[size_t(k)] * 1000.0 / elapsedMs);
            // Each client's reads are weighted with the device time measured for its own address.
            limit.AddReads(got[size_t(k)], deviceMs[size_t(k)]);
        }
        run.share = limit.ShareOf(elapsedMs);
        const auto [lo, hi] = std::minmax_element(run.rates.begin(), run.rates.end());
        // Rates of 100, 95 and 98 reads/s give (100 − 95) / 100 = 5 %. With no answers at all the
        // spread is 1.
        run.spread = *hi > 0 ? (*hi - *lo) / *hi : 1.0;
        return run;
    };
    std::vector<Run> results;
    for (int count : runs)
        results.push_back(pipelined(count));

    // 2. Round trip of single requests.
    std::vector<double> extra;
    // Sums the request, its ACK and the answer at 38400 baud. The round trip beyond this is what
    // the server and the device add.
    const double oneWayWire = LineMs(requestBytes + 1 + answerBytes);
    for (int i = 0; i < samples; ++i) {
        c.lines.clear();
        QElapsedTimer rt;
        rt.start();
        c.Send(request);
        // A request left unanswered for 3 s ends the sampling early, and the report shows how many
        // were taken.
        if (!c.TakeLine("$FD $10 $89", 3000))
            break;
        extra.push_back(double(rt.nsecsElapsed()) / 1e6 - oneWayWire);
    }
    std::sort(extra.begin(), extra.end());
    // Indices size/2 and size × 9/10 give 100 and 180 for 200 samples. Both are -1 when nothing
    // was answered.
    const double median = extra.empty() ? -1 : extra[extra.size() / 2];
    const double p90 = extra.empty() ? -1 : extra[extra.size() * 9 / 10];

    // 3. Idle CPU with three clients.
    const double cpu0 = CpuSeconds(rig.Server().processId());
    QElapsedTimer idle;
    idle.start();
    Idle(idleSecs * 1000);
    // CPU seconds over wall seconds: 0.3 s of CPU over 60 s gives 0.005, printed as 0.5 % of a
    // core.
    const double cpu =
        (CpuSeconds(rig.Server().processId()) - cpu0) / (double(idle.elapsed()) / 1000.0);

    // VmRSS is the current resident size and VmHWM its peak, both as the status file gives them.
    const QByteArray rss = StatusValue(rig.Server().processId(), "VmRSS:");
    const QByteArray hwm = StatusValue(rig.Server().processId(), "VmHWM:");

    std::printf("line: 38400 baud 8N1, full duplex; read of 11 bytes = request %d + ACK 1 bytes "
                "one way, ACK 1 + answer %d bytes the other\n",
                requestBytes, answerBytes);
    std::printf("device: one command at a time, working %s ms between its ACK and its answer; "
                "its direction carries a read in %.2f ms: the limit is %.1f reads/s\n",
                qPrintable(answerDelay), deviceMs[0], 1000.0 / deviceMs[0]);
    bool failed = false;
    for (const Run& run : results) {
        QStringList each;
        double total = 0;
        for (double r : run.rates) {
            each << QString::number(r, 'f', 1);
            total += r;
        }
        std::printf("pipelined reads, %d client%s: %d reads each, %s = %.1f reads/s; share of the "
                    "full-duplex limit %.3f; spread %.1f %%; misrouted %d\n",
                    run.clients, run.clients > 1 ? "s" : "", reads,
                    qPrintable(each.join(QStringLiteral(" + "))), total, run.share,
                    run.spread * 100.0, run.wrong);
        if (!tracePath.isEmpty()) {
            lmt::bench::LineTraceStats stats;
            QString error;
            // lmtsim writes a run of bytes once it is complete: give it a moment.
            Idle(200);
            // Only the trace's part between this run's start and end times is summarised.
            if (lmt::bench::ReadLineTraceStats(tracePath, run.fromUs, run.toUs, stats, &error))
                std::printf("%s\n", qPrintable(stats.Describe()));
            else
                std::fprintf(stderr, "%s\n", qPrintable(error));
        }
        // Any misrouted answer fails. The share and the more-than-5 % spread between clients count
        // only when --min-ratio is above 0, its default being 0.
        failed = failed || run.wrong > 0 ||
                 (minRatio > 0 && (run.share < minRatio || (run.clients > 1 && run.spread > 0.05)));
    }
    std::printf("round trip beyond the nominal wire time (request + ACK + answer, %.2f ms): median "
                "%.2f ms, 90th %.2f ms over %zu requests\n",
                oneWayWire, median, p90, extra.size());
    std::printf("idle CPU, link up, 3 clients, %d s: %.3f %% of a core\n", idleSecs, cpu * 100.0);
    std::printf("resident memory: %s (peak %s)\n", rss.constData(), hwm.constData());

    for (auto& cl : clients)
        cl->socket.abort();
    // Returns 1 when a run failed by the rules above, otherwise 0. Setup failures returned 1 or 2
    // earlier.
    return failed ? 1 : 0;
}
