// What the telemetry says and where: the [Telemetry] settings, the MQTT
// topics and payloads with the Home Assistant discovery, the Prometheus
// text, the live page's language and content, and the HTTP port's bounds.
#include <core/telemetry/LevelHistory.h>
#include <core/telemetry/LivePage.h>
#include <core/telemetry/MetricsText.h>
#include <core/telemetry/MqttMessages.h>
#include <core/telemetry/TelemetryHttp.h>
#include <core/telemetry/TelemetrySettings.h>

#include "Wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lmt::server;

namespace {

QJsonObject Json(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    return doc.object();
}

// At 21:15:02 on 1 June 2025, two hours ahead of UTC.
QDateTime At() {
    return QDateTime(QDate(2025, 6, 1), QTime(21, 15, 2), Qt::OffsetFromUTC, 7200);
}

LevelReading Reading() {
    LevelReading r;
    r.time = At();
    r.status = {0x40, 0, 180, 186, 188, 55, 0x01}; // cover, 6 dB, 105 dBA, sanction
    r.limit = lmt::LimitInForce{95, 2, false, 5};
    r.muted = true;
    return r;
}

VenueState State() {
    VenueState s;
    s.linkUp = true;
    s.port = "/dev/ttyUSB0";
    s.serial = 100234;
    s.firmware = "2.1 bld 7";
    s.thresholdDbA = 100;
    s.limit = lmt::LimitInForce{95, 2, false, 5};
    s.clients = 2;
    return s;
}

} // namespace

// ---------------------------------------------------------------- settings

struct BrokerRow {
    const char* url;
    const char* text; // empty: refused
};

class BrokerTable : public ::testing::TestWithParam<BrokerRow> {};

TEST_P(BrokerTable, TakesMqttAndMqttsWithTheirPorts) {
    const BrokerRow& r = GetParam();
    QString problem;
    const BrokerAddress b = ParseBrokerUrl(r.url, &problem);
    EXPECT_EQ(b.Valid() ? b.Text() : QString(), QString(r.text)) << r.url;
    EXPECT_EQ(problem.isEmpty(), b.Valid());
}

INSTANTIATE_TEST_SUITE_P(
    Telemetry, BrokerTable,
    ::testing::Values(BrokerRow{"mqtt://broker.example", "mqtt://broker.example:1883"},
                      BrokerRow{"mqtt://10.0.0.5:1884", "mqtt://10.0.0.5:1884"},
                      BrokerRow{"mqtts://broker.example", "mqtts://broker.example:8883"},
                      BrokerRow{" mqtts://broker.example:8884/ ", "mqtts://broker.example:8884"},
                      BrokerRow{"http://broker.example", ""},
                      BrokerRow{"mqtt://user:secret@broker.example", ""},
                      BrokerRow{"mqtt://broker.example/topic", ""},
                      BrokerRow{"broker.example:1883", ""}, BrokerRow{"mqtt://", ""}));

TEST(Telemetry, SettingsAreOffUnlessConfiguredAndBadValuesAreNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LMT9Server.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[LMT9 server]\nInit=TRUE\n");
    file.close();
    const TelemetrySettings off = TelemetrySettings::Read(path);
    EXPECT_FALSE(off.AnyOn());
    EXPECT_EQ(off.topicPrefix, "lmt");
    EXPECT_FALSE(off.site.isEmpty()); // the host name
    EXPECT_EQ(off.pollSeconds, 2);

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[Telemetry]\nMqttBroker=mqtt://127.0.0.1:1999\nMqttUser=venue\nMqttPassword=s3cret\n"
        "Site=Bar Centraal/1\nTopicPrefix=clubs\nHttpPort=8099\nPollSeconds=0\n");
    file.close();
    const TelemetrySettings on = TelemetrySettings::Read(path);
    EXPECT_TRUE(on.MqttOn());
    EXPECT_EQ(on.broker.Text(), "mqtt://127.0.0.1:1999");
    EXPECT_EQ(on.site, "Bar_Centraal_1"); // no '/', '+' or '#' in a topic level
    EXPECT_EQ(on.topicPrefix, "clubs");
    EXPECT_EQ(on.httpPort, 8099);
    EXPECT_EQ(on.pollSeconds, 2);
    ASSERT_EQ(on.problems.size(), 1);
    EXPECT_TRUE(on.problems[0].startsWith("PollSeconds"));
    EXPECT_FALSE(on.problems.join(' ').contains("s3cret"));
}

// ---------------------------------------------------------------- MQTT

TEST(Telemetry, PayloadsCarryTheNamedFields) {
    const MqttMessages m("lmt", "bar1", 2);
    EXPECT_EQ(m.StateTopic(), "lmt/bar1/state");
    EXPECT_EQ(m.LevelTopic(), "lmt/bar1/level");
    EXPECT_EQ(m.EventTopic(), "lmt/bar1/event");
    EXPECT_EQ(m.OnlineTopic(), "lmt/bar1/online");

    const QJsonObject state = Json(MqttMessages::StatePayload(State()));
    EXPECT_EQ(state.value("link").toString(), "up");
    EXPECT_EQ(state.value("port").toString(), "/dev/ttyUSB0");
    EXPECT_EQ(state.value("serial").toInt(), 100234);
    EXPECT_EQ(state.value("firmware").toString(), "2.1 bld 7");
    EXPECT_EQ(state.value("threshold_dba").toInt(), 100);
    EXPECT_EQ(state.value("limit_dba").toInt(), 95);
    EXPECT_EQ(state.value("slot").toInt(), 2);
    EXPECT_EQ(state.value("clients").toInt(), 2);
    const QJsonObject unknown = Json(MqttMessages::StatePayload(VenueState{}));
    EXPECT_EQ(unknown.value("link").toString(), "down");
    EXPECT_TRUE(unknown.value("limit_dba").isNull());
    EXPECT_TRUE(unknown.value("serial").isNull());

    const QJsonObject level = Json(MqttMessages::LevelPayload(Reading()));
    EXPECT_EQ(level.value("time").toString(), "2025-06-01T21:15:02+02:00");
    EXPECT_EQ(level.value("level_dba").toInt(), 105);
    EXPECT_DOUBLE_EQ(level.value("attenuation_db").toDouble(), 6.0);
    EXPECT_EQ(level.value("limit_dba").toInt(), 95);
    EXPECT_DOUBLE_EQ(level.value("input_left").toDouble(), -3.0);
    EXPECT_DOUBLE_EQ(level.value("input_right").toDouble(), -2.0);
    EXPECT_TRUE(level.value("sanction").toBool());
    EXPECT_TRUE(level.value("cover_open").toBool());
    EXPECT_TRUE(level.value("muted").toBool());

    EXPECT_EQ(MqttMessages::TimeText(QDateTime(QDate(2025, 1, 1), QTime(3, 4, 5), Qt::UTC)),
              "2025-01-01T03:04:05+00:00");

    const QJsonObject event =
        Json(MqttMessages::EventPayload({"client_refused", At(), {{"address", "10.0.0.9"}}}));
    EXPECT_EQ(event.value("type").toString(), "client_refused");
    EXPECT_EQ(event.value("time").toString(), "2025-06-01T21:15:02+02:00");
    EXPECT_EQ(event.value("address").toString(), "10.0.0.9");
}

TEST(Telemetry, DiscoveryConfigsPointAtFieldsThePayloadsHave) {
    const MqttMessages m("lmt", "bar1", 2);
    const QByteArray level = MqttMessages::LevelPayload(Reading());
    const QByteArray state = MqttMessages::StatePayload(State());
    QStringList topics;
    for (const MqttMessages::Retained& c : m.DiscoveryConfigs()) {
        topics << c.topic;
        const QJsonObject o = Json(c.payload);
        EXPECT_EQ(o.value("availability_topic").toString(), "lmt/bar1/online");
        EXPECT_EQ(o.value("unique_id").toString(), c.topic.section('/', 2, 2));
        EXPECT_EQ(o.value("device").toObject().value("identifiers").toArray().first().toString(),
                  "lmt_bar1");
        // The template's field is one the state topic's payload carries.
        const QString field =
            o.value("value_template").toString().section("value_json.", 1).section(' ', 0, 0);
        const QByteArray payload =
            o.value("state_topic").toString() == m.LevelTopic() ? level : state;
        EXPECT_TRUE(Json(payload).contains(field)) << c.topic.toStdString();
    }
    EXPECT_EQ(topics, QStringList({"homeassistant/sensor/lmt_bar1_level/config",
                                   "homeassistant/sensor/lmt_bar1_attenuation/config",
                                   "homeassistant/sensor/lmt_bar1_limit/config",
                                   "homeassistant/binary_sensor/lmt_bar1_sanction/config",
                                   "homeassistant/binary_sensor/lmt_bar1_cover/config",
                                   "homeassistant/binary_sensor/lmt_bar1_link/config"}));
}

// ---------------------------------------------------------------- Prometheus

TEST(Telemetry, MetricsAreTheExpositionFormatWithTheSiteLabel) {
    TelemetryCounters counters{3, 1, 1200, 4};
    const QString text = QString::fromUtf8(MetricsText("bar1", State(), Reading(), counters, 61));
    const QStringList expected = {"lmt_link_up{site=\"bar1\"} 1",
                                  "lmt_level_dba{site=\"bar1\"} 105",
                                  "lmt_attenuation_db{site=\"bar1\"} 6",
                                  "lmt_limit_dba{site=\"bar1\"} 95",
                                  "lmt_sanction_active{site=\"bar1\"} 1",
                                  "lmt_sanctions_total{site=\"bar1\"} 3",
                                  "lmt_cover_openings_total{site=\"bar1\"} 1",
                                  "lmt_relay_frames_total{site=\"bar1\"} 1200",
                                  "lmt_relay_retries_total{site=\"bar1\"} 4",
                                  "lmt_clients_connected{site=\"bar1\"} 2",
                                  "lmt_uptime_seconds{site=\"bar1\"} 61"};
    for (const QString& line : expected)
        EXPECT_TRUE(text.split('\n').contains(line)) << line.toStdString();
    EXPECT_TRUE(text.contains("# TYPE lmt_sanctions_total counter\n"));
    EXPECT_TRUE(text.contains("# TYPE lmt_level_dba gauge\n"));
    EXPECT_TRUE(text.endsWith('\n'));

    // No fresh report, no limit: those gauges are left out, not zero.
    const QString quiet = QString::fromUtf8(MetricsText("bar1", VenueState{}, {}, {}, 5));
    EXPECT_FALSE(quiet.contains("lmt_level_dba"));
    EXPECT_FALSE(quiet.contains("lmt_limit_dba"));
    EXPECT_FALSE(quiet.contains("lmt_sanction_active"));
    EXPECT_TRUE(quiet.contains("lmt_link_up{site=\"bar1\"} 0\n"));
    // A label value is escaped.
    EXPECT_TRUE(QString::fromUtf8(MetricsText("a\"b\\c", VenueState{}, {}, {}, 0))
                    .contains("lmt_link_up{site=\"a\\\"b\\\\c\"} 0"));
}

// ---------------------------------------------------------------- live page

struct LanguageRow {
    const char* header;
    live::Language expected;
};

class LanguageTable : public ::testing::TestWithParam<LanguageRow> {};

TEST_P(LanguageTable, TheBrowsersFavouriteOfTheFour) {
    EXPECT_EQ(live::PickLanguage(GetParam().header), GetParam().expected) << GetParam().header;
}

INSTANTIATE_TEST_SUITE_P(
    Telemetry, LanguageTable,
    ::testing::Values(LanguageRow{"", live::Language::English},
                      LanguageRow{"nl-BE,nl;q=0.9,en;q=0.8", live::Language::Dutch},
                      LanguageRow{"es-ES,es;q=0.9,fr;q=0.5,de;q=0.7", live::Language::German},
                      LanguageRow{"DE-at", live::Language::German},
                      LanguageRow{"fr-CH, fr;q=0.9, en;q=0.8, de;q=0.7", live::Language::French},
                      LanguageRow{"en;q=0.2,nl;q=0", live::Language::English},
                      LanguageRow{"ja,zh;q=0.8", live::Language::English},
                      LanguageRow{"fr;q=abc,nl", live::Language::Dutch}));

TEST(Telemetry, ThePageShowsTheReadingBeforeAnyScriptRuns) {
    LevelHistory history;
    const QDateTime now = At();
    history.Add(now.addSecs(-3700), 80, 95); // older than the hour
    history.Add(now.addSecs(-28), 98, 95);   // 21:14:34 and 21:14:37: one bucket
    history.Add(now.addSecs(-25), 101, 95);
    history.Add(now.addSecs(-2), 105, 95);
    const QJsonObject liveJson = live::LiveJson("bar1", State(), Reading(), history, 1000, now);
    EXPECT_EQ(liveJson.value("level_dba").toInt(), 105);
    const QJsonArray points = liveJson.value("history").toArray();
    ASSERT_EQ(points.size(), 2); // two ten-second buckets of the last hour
    EXPECT_EQ(points[0].toArray()[1].toInt(), 101);
    EXPECT_EQ(points[1].toArray()[1].toInt(), 105);

    const QString page =
        QString::fromUtf8(live::PageHtml(live::Language::German, "bar1", liveJson));
    EXPECT_TRUE(page.contains("<html lang=\"de\">"));
    EXPECT_TRUE(page.contains("<span id=\"value\">105</span>"));
    EXPECT_TRUE(page.contains("<div id=\"level\" class=\"red\">"));
    EXPECT_TRUE(page.contains("Grenzwert"));
    EXPECT_FALSE(page.contains('@')); // every place filled
    EXPECT_FALSE(page.contains("http://"));
    EXPECT_FALSE(page.contains("https://"));
}

// ---------------------------------------------------------------- HTTP

namespace {
struct HttpRig {
    int pages = 0;
    TelemetryHttp http{{
        [this](const QByteArray& language) {
            ++pages;
            return TelemetryHttp::Reply{"page " + language, "text/html; charset=utf-8"};
        },
        [] {
            return TelemetryHttp::Reply{"{}", "application/json"};
        },
        [] {
            return TelemetryHttp::Reply{"lmt_link_up{site=\"x\"} 1\n", "text/plain"};
        },
    }};
    HttpRig() { EXPECT_TRUE(http.Listen({QHostAddress::LocalHost}, 0)); }

    // One request on a fresh connection; the answer once its headers and
    // Content-Length bytes of body are in, or what came when the server
    // closed or the time ran out.
    QByteArray Ask(const QByteArray& request, int ms = 3000) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, http.Port());
        if (!s.waitForConnected(ms))
            return {};
        QByteArray got;
        auto complete = [&] {
            got += s.readAll();
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end < 0)
                return s.state() != QAbstractSocket::ConnectedState;
            const QByteArray head = got.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15).split('\r').first().trimmed().toLongLong();
            return got.size() >= end + 4 + length;
        };
        s.write(request);
        lmt::WaitForSignal(&s, &QTcpSocket::readyRead, ms, complete);
        return got;
    }
};
} // namespace

TEST(Telemetry, TheHttpPortOnlyAnswersItsThreePathsToGet) {
    HttpRig rig;
    const QByteArray page = rig.Ask("GET / HTTP/1.1\r\nHost: x\r\nAccept-Language: nl\r\n\r\n");
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.toStdString();
    EXPECT_TRUE(page.contains("page nl"));
    EXPECT_TRUE(page.toLower().contains("content-security-policy: default-src 'none'"));
    EXPECT_TRUE(rig.Ask("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n").contains("lmt_link_up"));
    EXPECT_TRUE(rig.Ask("GET /live HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(rig.Ask("GET /admin HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(
        rig.Ask("GET /../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(rig.Ask("POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi")
                    .startsWith("HTTP/1.1 405"));
    EXPECT_TRUE(rig.Ask("DELETE / HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 405"));
}

TEST(Telemetry, AnOversizedRequestIsCutOffAndTheServerGoesOn) {
    HttpRig rig;
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, rig.http.Port());
    ASSERT_TRUE(s.waitForConnected(3000));
    // An endless header: the connection goes once it has sent more than the bound.
    const QByteArray chunk = "X-Filler: " + QByteArray(1000, 'a') + "\r\n";
    s.write("GET / HTTP/1.1\r\nHost: x\r\n");
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (s.state() == QAbstractSocket::ConnectedState && s.bytesToWrite() < 64 * 1024)
            s.write(chunk);
    });
    feed.start(1);
    EXPECT_TRUE(lmt::WaitForSignal(&s, &QTcpSocket::disconnected, 5000));
    feed.stop();
    EXPECT_EQ(rig.pages, 0);
    EXPECT_TRUE(rig.Ask("GET / HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 200"));
}

TEST(Telemetry, ConnectionsBeyondTheBoundAreTurnedAway) {
    HttpRig rig;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < TelemetryHttp::MaxConnections; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, rig.http.Port());
        ASSERT_TRUE(idle.back()->waitForConnected(3000));
    }
    QTimer tick;
    tick.start(10);
    ASSERT_TRUE(lmt::WaitForSignal(&tick, &QTimer::timeout, 3000, [&] {
        return rig.http.OpenConnections() == TelemetryHttp::MaxConnections;
    }));
    EXPECT_TRUE(rig.Ask("GET / HTTP/1.1\r\nHost: x\r\n\r\n", 1000).isEmpty());
    idle.pop_back();
    ASSERT_TRUE(lmt::WaitForSignal(&tick, &QTimer::timeout, 3000, [&] {
        return rig.http.OpenConnections() < TelemetryHttp::MaxConnections;
    }));
    EXPECT_TRUE(rig.Ask("GET / HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 200"));
}
