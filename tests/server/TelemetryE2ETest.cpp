// The telemetry with the real parts: mosquitto started here on a free port
// with mosquitto_sub listening, Prometheus scraping /metrics, headless
// Chromium loading the live page, and lmtserver --headless on lmtsim.
#include "Frame.h"
#include "FrameLineCodec.h"

#include <support/BuildPaths.h>
#include <support/Process.h>
#include <support/RawClient.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using lmt::test::ChildProcess;
using lmt::test::ProgramPath;
using lmt::test::RawClient;
using lmt::test::SimProcess;

namespace {

const QString kMosquitto = "/usr/sbin/mosquitto";
const QString kMosquittoSub = "/usr/bin/mosquitto_sub";
const QString kPrometheus = "/usr/bin/prometheus";
const QString kChromium = "/usr/bin/chromium";

bool WriteFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// mosquitto on 127.0.0.1:port, anonymous, nothing kept on disk.
struct Broker {
    QTemporaryDir dir;
    ChildProcess process;
    quint16 port = 0;
    QByteArray extra; // more of the configuration (a second listener)

    // Started once its port takes a connection (its log on a pipe is
    // buffered, so no line tells it in time).
    bool Start(quint16 on = 0) {
        port = on ? on : lmt::test::FreeTcpPort();
        const QString conf = dir.filePath("mosquitto.conf");
        if (!WriteFile(conf, "allow_anonymous true\npersistence false\nlog_dest stderr\n"
                             "listener " +
                                 QByteArray::number(port) + " 127.0.0.1\n" + extra) ||
            !process.Start(kMosquitto, {"-c", conf}))
            return false;
        QDeadlineTimer deadline(10000);
        while (process.Running() && !deadline.hasExpired()) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(200))
                return true;
            QEventLoop pause;
            QTimer::singleShot(100, &pause, &QEventLoop::quit);
            pause.exec();
        }
        return false;
    }
};

// mosquitto_sub on every topic of ours and the discovery configs, one
// "topic payload" line each.
struct Subscriber : ChildProcess {
    bool Start(quint16 port) {
        return ChildProcess::Start(kMosquittoSub, {"-h", "127.0.0.1", "-p", QString::number(port),
                                                   "-v", "-t", "lmt/#", "-t", "homeassistant/#"});
    }
    // A line of that topic whose payload contains `part`, among all that
    // came so far or come within the time-out.
    QString Next(const QString& topic, const QString& part = {}, int ms = 10000) {
        QDeadlineTimer deadline(ms);
        for (;;) {
            Drain();
            for (const QString& line : AllOutput().split('\n'))
                if (line.startsWith(topic + ' ') && line.contains(part))
                    return line;
            if (deadline.hasExpired() || !Running())
                return {};
            ReadLine(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }
};

// One venue: lmtsim and lmtserver --headless with [Telemetry] in its ini.
struct Venue {
    QTemporaryDir dir;
    SimProcess sim;
    ChildProcess server;
    quint16 netPort = 0;
    quint16 httpPort = 0;

    bool Start(const QByteArray& telemetry) {
        if (!sim.Start({"lmt9", "--baud", "0"}))
            return false;
        netPort = lmt::test::FreeTcpUdpPort();
        if (!WriteFile(dir.filePath("LMT9Server.ini"),
                       "[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n[Telemetry]\n" +
                           telemetry))
            return false;
        return server.Start(ProgramPath("lmtserver"),
                            {"--headless", "--port", sim.Pty(), "--config-dir", dir.path(),
                             "--net-port", QString::number(netPort)});
    }
    bool StartWithPage(const QByteArray& more = {}) {
        httpPort = lmt::test::FreeTcpPort();
        return Start("HttpPort=" + QByteArray::number(httpPort) + "\nPollSeconds=1\n" + more);
    }
};

QString Missing(const QStringList& programs) {
    for (const QString& p : programs)
        if (!QFile::exists(p))
            return p;
    for (const char* p : {"lmtserver", "lmtsim"})
        if (!QFile::exists(ProgramPath(p)))
            return ProgramPath(p);
    return {};
}

// ./lmt installs every one of them: a missing one is a broken machine, not
// a reason to pass.
#define REQUIRE(...)                                                                               \
    do {                                                                                           \
        const QString missing = Missing({__VA_ARGS__});                                            \
        ASSERT_TRUE(missing.isEmpty()) << missing.toStdString() << " is not there";                \
    } while (0)

// GET url; the body, or a null array on an error or after the time-out.
QByteArray Get(const QString& url, int ms = 3000) {
    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(ms);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

// Asks `check` every 250 ms until it holds or the time is up.
bool Eventually(const std::function<bool()>& check, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (check())
            return true;
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return check();
}

QByteArray FrameLine(std::initializer_list<uint8_t> payload) {
    return lmt::FrameToLine(lmt::LimiterMessage::Make(payload)).toLatin1();
}

} // namespace

// Two venues on one broker, as an operator runs them: both states and levels
// arrive with the discovery configs, and when one microphone goes over the
// limit that venue's sanction_start follows.
TEST(TelemetryE2E, TwoVenuesPublishStateLevelAndASanctionToTheBroker) {
    REQUIRE(kMosquitto, kMosquittoSub);
    Broker broker;
    ASSERT_TRUE(broker.Start()) << broker.process.ErrorOutput().toStdString();
    Subscriber sub;
    ASSERT_TRUE(sub.Start(broker.port));
    Venue a, b;
    const QByteArray common =
        "MqttBroker=mqtt://127.0.0.1:" + QByteArray::number(broker.port) + "\nPollSeconds=1\n";
    ASSERT_TRUE(a.Start(common + "Site=venue-a\n"));
    ASSERT_TRUE(b.Start(common + "Site=venue-b\n"));

    EXPECT_FALSE(
        sub.Next("homeassistant/sensor/lmt_venue-a_level/config", "lmt/venue-a/level").isNull());
    EXPECT_FALSE(sub.Next("lmt/venue-a/state", "\"link\":\"up\"").isNull());
    EXPECT_FALSE(sub.Next("lmt/venue-b/state", "\"link\":\"up\"").isNull());
    const QString level = sub.Next("lmt/venue-b/level", "\"level_dba\"");
    ASSERT_FALSE(level.isNull()) << sub.AllOutput().toStdString();
    const QJsonObject reading = QJsonDocument::fromJson(level.section(' ', 1).toUtf8()).object();
    EXPECT_GT(reading.value("level_dba").toInt(), 30);
    EXPECT_TRUE(reading.value("time").toString().contains('T'));
    EXPECT_FALSE(sub.Next("lmt/venue-a/level", "\"level_dba\"").isNull());
    // The threshold and slots were read: the limit in force is known.
    EXPECT_FALSE(sub.Next("lmt/venue-a/state", "\"threshold_dba\":100").isNull());

    // An installer shortens venue A's time before a sanction to one second
    // and activates it; the server reads the limits again and says so.
    RawClient installer;
    ASSERT_TRUE(installer.Connect(a.netPort));
    ASSERT_TRUE(installer.LogIn());
    EXPECT_FALSE(sub.Next("lmt/venue-a/event", "client_connected").isNull());
    installer.Send(FrameLine({0x87, 1, 1, 0, 8, 2}));
    installer.Send(FrameLine({0x81}));
    EXPECT_FALSE(sub.Next("lmt/venue-a/event", "settings_written").isNull());

    a.sim.Write("mic 105\n");
    const QString sanction = sub.Next("lmt/venue-a/event", "sanction_start");
    ASSERT_FALSE(sanction.isNull()) << sub.AllOutput().toStdString();
    EXPECT_TRUE(sanction.contains("\"limit_dba\""));
    EXPECT_TRUE(sub.Next("lmt/venue-b/event", "sanction_start", 0).isNull());
}

// mqtts: a broker with a certificate of a private CA, which MqttCaFile names;
// the subscriber listens on the same broker's plain port.
TEST(TelemetryE2E, ATlsBrokerIsReachedThroughItsCertificate) {
    REQUIRE(kMosquitto, kMosquittoSub, "/usr/bin/openssl");
    QTemporaryDir pki;
    // The broker drops to its own user when started as root: it must read the files.
    QFile::setPermissions(pki.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    ASSERT_TRUE(WriteFile(pki.filePath("san.cnf"), "subjectAltName=DNS:localhost\n"));
    const QString ec = "ec_paramgen_curve:prime256v1";
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", ec, "-nodes", "-keyout", "ca.key", "-out",
         "ca.pem", "-days", "2", "-subj", "/CN=lmt test CA"},
        {"req", "-newkey", "ec", "-pkeyopt", ec, "-nodes", "-keyout", "broker.key", "-out",
         "broker.csr", "-subj", "/CN=localhost"},
        {"x509", "-req", "-in", "broker.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
         "-CAcreateserial", "-out", "broker.pem", "-days", "2", "-extfile", "san.cnf"}};
    for (const QStringList& step : steps) {
        QProcess openssl;
        openssl.setWorkingDirectory(pki.path());
        openssl.start("/usr/bin/openssl", step);
        ASSERT_TRUE(openssl.waitForFinished(20000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    }
    for (const char* file : {"ca.pem", "broker.pem", "broker.key"})
        QFile::setPermissions(pki.filePath(file), QFileDevice::ReadOwner | QFileDevice::ReadOther);

    Broker broker;
    const quint16 tlsPort = lmt::test::FreeTcpPort();
    broker.extra = "listener " + QByteArray::number(tlsPort) + " 127.0.0.1\ncafile " +
                   pki.filePath("ca.pem").toUtf8() + "\ncertfile " +
                   pki.filePath("broker.pem").toUtf8() + "\nkeyfile " +
                   pki.filePath("broker.key").toUtf8() + "\n";
    ASSERT_TRUE(broker.Start()) << broker.process.ErrorOutput().toStdString();
    Subscriber sub;
    ASSERT_TRUE(sub.Start(broker.port));
    Venue v;
    ASSERT_TRUE(v.Start("MqttBroker=mqtts://localhost:" + QByteArray::number(tlsPort) +
                        "\nMqttCaFile=" + pki.filePath("ca.pem").toUtf8() + "\nSite=venue-tls\n"));
    EXPECT_FALSE(sub.Next("lmt/venue-tls/online", "true").isNull())
        << v.server.AllOutput().toStdString();
}

TEST(TelemetryE2E, TheLastWillSaysOfflineWhenTheServerIsKilled) {
    REQUIRE(kMosquitto, kMosquittoSub);
    Broker broker;
    ASSERT_TRUE(broker.Start());
    Subscriber sub;
    ASSERT_TRUE(sub.Start(broker.port));
    Venue v;
    ASSERT_TRUE(v.Start("MqttBroker=mqtt://127.0.0.1:" + QByteArray::number(broker.port) +
                        "\nSite=venue-k\n"));
    ASSERT_FALSE(sub.Next("lmt/venue-k/online", "true").isNull());
    v.server.Process()->kill();
    EXPECT_FALSE(sub.Next("lmt/venue-k/online", "false").isNull()) << sub.AllOutput().toStdString();
}

TEST(TelemetryE2E, ABrokerThatIsDownAtStartIsFoundWhenItComesUp) {
    REQUIRE(kMosquitto, kMosquittoSub);
    const quint16 port = lmt::test::FreeTcpPort();
    Venue v;
    ASSERT_TRUE(
        v.Start("MqttBroker=mqtt://127.0.0.1:" + QByteArray::number(port) + "\nSite=venue-late\n"));
    const QString down = v.server.WaitForLine("Telemetry: MQTT broker", 10000);
    ASSERT_FALSE(down.isNull()) << v.server.AllOutput().toStdString();
    EXPECT_TRUE(down.contains("not reached")) << down.toStdString();
    Broker broker;
    ASSERT_TRUE(broker.Start(port));
    EXPECT_FALSE(v.server.WaitForLine("Telemetry: MQTT connected to", 15000).isNull())
        << v.server.AllOutput().toStdString();
    Subscriber sub;
    ASSERT_TRUE(sub.Start(port));
    EXPECT_FALSE(sub.Next("lmt/venue-late/online", "true").isNull());
    EXPECT_FALSE(sub.Next("lmt/venue-late/state", "\"link\"").isNull());
    // One line per failed round, not a flood.
    EXPECT_LE(v.server.AllOutput().count("not reached"), 6);
}

TEST(TelemetryE2E, PrometheusScrapesTheLevelFromMetrics) {
    REQUIRE(kPrometheus);
    Venue v;
    ASSERT_TRUE(v.StartWithPage("Site=venue-p\n"));
    const QString metricsUrl = QStringLiteral("http://127.0.0.1:%1/metrics").arg(v.httpPort);
    ASSERT_TRUE(Eventually([&] { return Get(metricsUrl).contains("lmt_level_dba{"); }, 15000))
        << v.server.AllOutput().toStdString();

    QTemporaryDir dir;
    const quint16 promPort = lmt::test::FreeTcpPort();
    ASSERT_TRUE(WriteFile(dir.filePath("prometheus.yml"),
                          "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                          "  evaluation_interval: 1s\nscrape_configs:\n  - job_name: lmt\n"
                          "    static_configs:\n      - targets: ['127.0.0.1:" +
                              QByteArray::number(v.httpPort) + "']\n"));
    ChildProcess prometheus;
    ASSERT_TRUE(prometheus.Start(kPrometheus,
                                 {"--config.file=" + dir.filePath("prometheus.yml"),
                                  "--storage.tsdb.path=" + dir.filePath("data"),
                                  "--web.listen-address=127.0.0.1:" + QString::number(promPort)}));
    const QString query =
        QStringLiteral("http://127.0.0.1:%1/api/v1/query?query=lmt_level_dba").arg(promPort);
    QJsonArray result;
    ASSERT_TRUE(Eventually(
        [&] {
            result = QJsonDocument::fromJson(Get(query))
                         .object()
                         .value("data")
                         .toObject()
                         .value("result")
                         .toArray();
            return !result.isEmpty();
        },
        30000))
        << prometheus.ErrorOutput().toStdString();
    const QJsonObject series = result.first().toObject();
    EXPECT_EQ(series.value("metric").toObject().value("site").toString(), "venue-p");
    EXPECT_GT(series.value("value").toArray().at(1).toString().toDouble(), 30);

    // Every query of the Grafana dashboard in docs/ runs on what was scraped.
    QFile dashboard(lmt::test::SourcePath(QStringLiteral("docs/grafana-lmt-dashboard.json")));
    ASSERT_TRUE(dashboard.open(QIODevice::ReadOnly));
    int queries = 0;
    for (const QJsonValue panel :
         QJsonDocument::fromJson(dashboard.readAll()).object().value("panels").toArray()) {
        for (const QJsonValue target : panel.toObject().value("targets").toArray()) {
            QString expr = target.toObject().value("expr").toString();
            expr.replace("$site", ".*");
            QUrl url(QStringLiteral("http://127.0.0.1:%1/api/v1/query").arg(promPort));
            url.setQuery(QUrlQuery({{"query", expr}}));
            const QJsonObject answer = QJsonDocument::fromJson(Get(url.toString())).object();
            EXPECT_EQ(answer.value("status").toString(), "success") << expr.toStdString();
            ++queries;
        }
    }
    EXPECT_GE(queries, 10);
}

TEST(TelemetryE2E, ChromiumShowsTheLevelOnTheLivePage) {
    REQUIRE(kChromium);
    Venue v;
    ASSERT_TRUE(v.StartWithPage("Site=venue-c\n"));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(v.httpPort);
    int level = 0;
    ASSERT_TRUE(Eventually(
        [&] {
            const QJsonObject live = QJsonDocument::fromJson(Get(base + "live")).object();
            level = live.value("level_dba").toInt();
            return live.value("level_dba").isDouble() && live.value("limit_dba").isDouble();
        },
        15000));

    QTemporaryDir profile;
    const QStringList headless = {"--headless",
                                  "--no-sandbox",
                                  "--disable-gpu",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--no-first-run",
                                  "--user-data-dir=" + profile.path(),
                                  "--virtual-time-budget=3000"};
    ChildProcess dom;
    ASSERT_TRUE(
        dom.Start(kChromium, headless + QStringList{"--accept-lang=nl", "--dump-dom", base}));
    ASSERT_TRUE(dom.Process()->waitForFinished(60000));
    const QString html =
        dom.AllOutput() + QString::fromUtf8(dom.Process()->readAllStandardOutput());
    EXPECT_TRUE(html.contains("lang=\"nl\"")) << html.left(400).toStdString();
    EXPECT_TRUE(html.contains("Limiet"));
    const QString value = html.section("<span id=\"value\">", 1).section('<', 0, 0);
    EXPECT_GT(value.toInt(), 30) << html.toStdString();
    EXPECT_LE(std::abs(value.toInt() - level), 15) << value.toStdString() << " " << level;

    // A phone-sized picture of the page, kept for the README when asked.
    const QString folder = qEnvironmentVariable("LMT_SCREENSHOT_DIR");
    QTemporaryDir scratch;
    const QString png =
        QDir(folder.isEmpty() ? scratch.path() : folder).filePath("lmtserver-live-page.png");
    QFile::remove(png);
    ChildProcess shot;
    ASSERT_TRUE(shot.Start(
        kChromium, headless + QStringList{"--accept-lang=en", "--window-size=412,900",
                                          "--hide-scrollbars", "--screenshot=" + png, base}));
    ASSERT_TRUE(shot.Process()->waitForFinished(60000));
    EXPECT_GT(QFileInfo(png).size(), 10000);
}
