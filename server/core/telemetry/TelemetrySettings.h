#pragma once

#include <QString>
#include <QStringList>

namespace lmt::server {

// Where the MQTT broker is: mqtt://host[:port] (1883) or mqtts://host[:port]
// (8883, TLS checked against the system's CA store).
struct BrokerAddress {
    QString host;
    int port = 0;
    bool tls = false;

    bool Valid() const { return !host.isEmpty() && port > 0; }
    // "mqtt://host:1883": what monitor lines show (never a user or password).
    QString Text() const;
};

// The broker address in `url`; invalid, with the reason in `problem`, when
// it is none.
BrokerAddress ParseBrokerUrl(const QString& url, QString* problem = nullptr);

// [Telemetry] of LMT9Server.ini. Everything is off unless configured: MQTT
// needs MqttBroker, the page and the metrics a HttpPort.
struct TelemetrySettings {
    static constexpr int DefaultPollSeconds = 2;

    BrokerAddress broker; // MqttBroker; invalid: no MQTT
    QString user;         // MqttUser
    QString password;     // MqttPassword: never logged or shown
    QString caFile;       // MqttCaFile: a CA for a private broker instead of the system's
    QString site;         // Site, default the host name, made safe for topics
    QString topicPrefix;  // TopicPrefix, default "lmt"
    quint16 httpPort = 0; // HttpPort, 0: no page and no metrics
    int pollSeconds = DefaultPollSeconds; // PollSeconds, 1..60
    QStringList problems;                 // keys that were set but could not be used, and why

    bool MqttOn() const { return broker.Valid(); }
    bool HttpOn() const { return httpPort != 0; }
    bool AnyOn() const { return MqttOn() || HttpOn(); }

    // Reads the section from the ini file at `path`.
    static TelemetrySettings Read(const QString& path);
};

// A site name or topic prefix made safe for MQTT topics and Home Assistant
// ids: letters, digits, '-' and '_' stay, anything else becomes '_'; at most
// 64 characters.
QString TopicSafe(const QString& text);

} // namespace lmt::server
