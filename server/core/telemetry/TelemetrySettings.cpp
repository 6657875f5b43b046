/*
 * Reads the [Telemetry] section of an ini file into TelemetrySettings. Each value is validated,
 * and a bad one adds a readable problem to the list instead of failing the read. Broker URLs are
 * checked by ParseBrokerUrl, and the names that end up in MQTT topics go through TopicSafe. A bad
 * value leaves its field at the default, and the problem text names the key to fix.
 */
#include "TelemetrySettings.h"

#include "IniFile.h"

#include <QHostInfo>
#include <QUrl>

namespace lmt::server {

namespace {
const QString kSection = QStringLiteral("Telemetry");
// PollSeconds is accepted in the range 1..60.
constexpr int kMaxPollSeconds = 60;
// Site and prefix are cut to 64 characters before their characters are filtered.
constexpr int kMaxNameLength = 64;
} // namespace

QString BrokerAddress::Text() const {
    return (tls ? QStringLiteral("mqtts://") : QStringLiteral("mqtt://")) + host +
           QLatin1Char(':') + QString::number(port);
}

BrokerAddress ParseBrokerUrl(const QString& text, QString* problem) {
    // Each failure returns a default BrokerAddress and, when asked, the reason.
    auto fail = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return BrokerAddress{};
    };
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return fail(QStringLiteral("not a broker address (mqtt://host:1883 or mqtts://host:8883)"));
    BrokerAddress b;
    if (url.scheme() == QLatin1String("mqtt"))
        b.tls = false;
    else if (url.scheme() == QLatin1String("mqtts"))
        b.tls = true;
    else
        return fail(QStringLiteral("the scheme must be mqtt or mqtts"));
    // Credentials belong in MqttUser and MqttPassword, where nothing shows them.
    if (!url.userInfo().isEmpty())
        return fail(QStringLiteral("user and password go in MqttUser and MqttPassword"));
    if ((!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() ||
        url.hasFragment())
        return fail(QStringLiteral("a broker address has no path"));
    b.host = url.host();
    b.port = url.port(b.tls ? 8883 : 1883);
    if (b.port <= 0 || b.port > 65535)
        return fail(QStringLiteral("the port must be 1..65535"));
    return b;
}

QString TopicSafe(const QString& text) {
    QString out;
    // Every character outside ASCII letters, digits, '-' and '_' becomes '_': "Main Hall #2" gives
    // "Main_Hall__2", and an accented letter also becomes '_'.
    for (const QChar c : text.left(kMaxNameLength)) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('-') || c == QLatin1Char('_');
        out += plain ? c : QLatin1Char('_');
    }
    return out;
}

TelemetrySettings TelemetrySettings::Read(const QString& path) {
    const IniFile ini(path);
    TelemetrySettings s;
    const QString broker = ini.ReadString(kSection, QStringLiteral("MqttBroker")).trimmed();
    // An empty MqttBroker leaves the broker unset without a problem; that is how MQTT stays off.
    if (!broker.isEmpty()) {
        QString problem;
        s.broker = ParseBrokerUrl(broker, &problem);
        if (!s.broker.Valid())
            s.problems << QStringLiteral("MqttBroker: ") + problem;
    }
    // User and password are taken as written, not trimmed, so spaces in them are kept.
    s.user = ini.ReadString(kSection, QStringLiteral("MqttUser"));
    s.password = ini.ReadString(kSection, QStringLiteral("MqttPassword"));
    s.caFile = ini.ReadString(kSection, QStringLiteral("MqttCaFile")).trimmed();

    const QString site = ini.ReadString(kSection, QStringLiteral("Site")).trimmed();
    s.site = TopicSafe(site.isEmpty() ? QHostInfo::localHostName() : site);
    // TopicSafe returns an empty name only for empty input, such as an empty host name, so this
    // fallback covers that case.
    if (s.site.isEmpty())
        s.site = QStringLiteral("lmt");
    const QString prefix = ini.ReadString(kSection, QStringLiteral("TopicPrefix")).trimmed();
    s.topicPrefix = prefix.isEmpty() ? QStringLiteral("lmt") : TopicSafe(prefix);

    const QString httpPort = ini.ReadString(kSection, QStringLiteral("HttpPort")).trimmed();
    if (!httpPort.isEmpty()) {
        bool ok = false;
        const int port = httpPort.toInt(&ok);
        // 0 is allowed and means any free port, chosen when Listen runs.
        if (ok && port >= 0 && port <= 65535)
            s.httpPort = quint16(port);
        else
            s.problems << QStringLiteral("HttpPort: must be 0..65535");
    }
    const QString poll = ini.ReadString(kSection, QStringLiteral("PollSeconds")).trimmed();
    if (!poll.isEmpty()) {
        bool ok = false;
        const int seconds = poll.toInt(&ok);
        // toInt rejects text such as "5s"; values like 0 or 61 add a problem and the default
        // stays.
        if (ok && seconds >= 1 && seconds <= kMaxPollSeconds)
            s.pollSeconds = seconds;
        else
            s.problems << QStringLiteral("PollSeconds: must be 1..%1").arg(kMaxPollSeconds);
    }
    return s;
}

} // namespace lmt::server
