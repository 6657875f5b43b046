// What the telemetry costs: two lmtserver --headless side by side on two
// lmtsim paced at 38400 baud, one with [Telemetry] off and one with it on
// (MQTT to a mosquitto started here when there is one, the page and the
// metrics on a port, a status poll every PollSeconds, /metrics scraped every
// 15 s and /live asked every 2 s as a phone would). Prints each server's CPU
// over the window and the share of the line the server's own polling takes,
// from the simulators' frame counters.
//   lmt_telemetry_bench [--bin DIR] [--seconds N] [--poll S]
//                       [--max-cpu-extra PCT] [--max-line-share PCT]
#include <support/RelayRig.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr double kLineBytesPerSecond = 38400.0 / 10.0; // 8N1
// The most one status poll puts on the line: 85 (6 bytes) and 86 (13 bytes),
// each with up to two escaped CRC bytes and its ACK.
constexpr double kPollRequestBytes = 6 + 2 + 1;
constexpr double kPollAnswerBytes = 13 + 2 + 1;

void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double CpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

struct LinkCounts {
    qint64 framesIn = -1; // frames the device received (from the server)
    qint64 sent = -1;     // frames the device sent
};

// The simulator's "status" line "link: frames-in N ... sent M ...".
LinkCounts SimCounts(QProcess& sim) {
    sim.readAllStandardOutput();
    sim.write("status\n");
    QByteArray text;
    QElapsedTimer t;
    t.start();
    const QRegularExpression re("link: frames-in (\\d+) .* sent (\\d+) ");
    while (t.elapsed() < 5000) {
        if (!sim.waitForReadyRead(500))
            continue;
        text += sim.readAllStandardOutput();
        const auto m = re.match(QString::fromUtf8(text));
        if (m.hasMatch())
            return {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
    }
    return {};
}

bool WriteIni(const QString& path, const QByteArray& telemetry) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write("[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n" + telemetry) > 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    QCoreApplication::applicationDirPath());
    const QCommandLineOption secondsOpt("seconds", "Measuring window.", "N", "300");
    const QCommandLineOption pollOpt("poll", "PollSeconds of the server with telemetry.", "S", "2");
    const QCommandLineOption cpuOpt(
        "max-cpu-extra", "Exit 1 when telemetry costs more than PCT % of a core.", "PCT", "0");
    const QCommandLineOption lineOpt("max-line-share",
                                     "Exit 1 when the own polling takes more than PCT % of the "
                                     "line.",
                                     "PCT", "0");
    p.addOptions({binOpt, secondsOpt, pollOpt, cpuOpt, lineOpt});
    p.process(app);
    const QDir bin(p.value(binOpt));
    const int seconds = p.value(secondsOpt).toInt();
    const int poll = p.value(pollOpt).toInt();

    // The broker, when mosquitto is installed.
    QTemporaryDir brokerDir;
    QProcess broker;
    const quint16 brokerPort = lmt::bench::FreePort();
    const bool mqtt = QFile::exists("/usr/sbin/mosquitto");
    if (mqtt) {
        QFile conf(brokerDir.filePath("mosquitto.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return 1;
        conf.write("listener " + QByteArray::number(brokerPort) +
                   " 127.0.0.1\nallow_anonymous true\npersistence false\n");
        conf.close();
        broker.setStandardOutputFile(QProcess::nullDevice());
        broker.start("/usr/sbin/mosquitto", {"-c", conf.fileName()});
        if (!broker.waitForStarted())
            return 1;
    }

    lmt::bench::RelayRig off, on;
    const quint16 httpPort = lmt::bench::FreePort();
    QByteArray telemetry = "[Telemetry]\nSite=bench\nPollSeconds=" + QByteArray::number(poll) +
                           "\nHttpPort=" + QByteArray::number(httpPort) + "\n";
    if (mqtt)
        telemetry += "MqttBroker=mqtt://127.0.0.1:" + QByteArray::number(brokerPort) + "\n";
    if (!WriteIni(off.FilePath("LMT9Server.ini"), {}) ||
        !WriteIni(on.FilePath("LMT9Server.ini"), telemetry) || !off.Start(bin) || !on.Start(bin))
        return 1;

    // The link comes up and the limits are read; then the window starts.
    QNetworkAccessManager net;
    auto get = [&](const QString& path) {
        QNetworkReply* r = net.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort).arg(path))));
        QObject::connect(r, &QNetworkReply::finished, r, &QObject::deleteLater);
    };
    Idle(10000);
    const LinkCounts offStart = SimCounts(off.Simulator());
    const LinkCounts onStart = SimCounts(on.Simulator());
    const double offCpu0 = CpuSeconds(off.Server().processId());
    const double onCpu0 = CpuSeconds(on.Server().processId());
    QElapsedTimer window;
    window.start();
    QTimer scrape, phone;
    QObject::connect(&scrape, &QTimer::timeout, [&] { get("/metrics"); });
    QObject::connect(&phone, &QTimer::timeout, [&] { get("/live"); });
    scrape.start(15000);
    phone.start(2000);
    Idle(seconds * 1000);
    scrape.stop();
    phone.stop();
    const double elapsed = double(window.elapsed()) / 1000.0;
    const double offCpu = (CpuSeconds(off.Server().processId()) - offCpu0) / elapsed;
    const double onCpu = (CpuSeconds(on.Server().processId()) - onCpu0) / elapsed;
    const LinkCounts offEnd = SimCounts(off.Simulator());
    const LinkCounts onEnd = SimCounts(on.Simulator());
    if (offStart.framesIn < 0 || onStart.framesIn < 0 || offEnd.framesIn < 0 ||
        onEnd.framesIn < 0) {
        std::fprintf(stderr, "the simulators' counters could not be read\n");
        return 1;
    }
    // Frames the telemetry added, each way, over the window.
    const double polls =
        double((onEnd.framesIn - onStart.framesIn) - (offEnd.framesIn - offStart.framesIn));
    const double answers = double((onEnd.sent - onStart.sent) - (offEnd.sent - offStart.sent));
    const double lineShare =
        (polls * kPollRequestBytes + answers * kPollAnswerBytes) / (kLineBytesPerSecond * elapsed);

    std::printf("window %.0f s, PollSeconds %d, MQTT %s, /metrics every 15 s, /live every 2 s\n",
                elapsed, poll, mqtt ? "on" : "off (no mosquitto)");
    std::printf("server CPU, telemetry off: %.3f %% of a core\n", offCpu * 100.0);
    std::printf("server CPU, telemetry on:  %.3f %% of a core\n", onCpu * 100.0);
    std::printf("extra CPU: %.3f %% of a core\n", (onCpu - offCpu) * 100.0);
    std::printf("extra frames on the line: %.0f to the limiter, %.0f from it (%.2f a second)\n",
                polls, answers, (polls + answers) / elapsed);
    std::printf("line share of the own polling: %.3f %%\n", lineShare * 100.0);

    if (mqtt) {
        broker.terminate();
        broker.waitForFinished(3000);
    }
    const double maxCpu = p.value(cpuOpt).toDouble();
    const double maxLine = p.value(lineOpt).toDouble();
    if (maxCpu > 0 && (onCpu - offCpu) * 100.0 > maxCpu)
        return 1;
    if (maxLine > 0 && lineShare * 100.0 > maxLine)
        return 1;
    return 0;
}
