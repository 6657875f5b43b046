#pragma once

#include <core/telemetry/TelemetryEvent.h>
#include <core/telemetry/VenueState.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace lmt::server {

// The topics and payloads the server publishes under PREFIX/SITE/: the
// retained `state`, a `level` per status report, `event`s, the retained
// `online` flag (whose last will is false), and the retained Home Assistant
// discovery configs that make a Home Assistant on the same broker show the
// venue without configuration.
class MqttMessages {
public:
    MqttMessages(QString prefix, QString site, int pollSeconds);

    QString StateTopic() const { return base_ + QStringLiteral("state"); }
    QString LevelTopic() const { return base_ + QStringLiteral("level"); }
    QString EventTopic() const { return base_ + QStringLiteral("event"); }
    QString OnlineTopic() const { return base_ + QStringLiteral("online"); }

    static QByteArray Online(bool online) { return online ? "true" : "false"; }
    static QByteArray StatePayload(const VenueState& state);
    static QByteArray LevelPayload(const LevelReading& reading);
    static QByteArray EventPayload(const TelemetryEvent& event);

    struct Retained {
        QString topic;
        QByteArray payload;
    };
    // homeassistant/sensor/lmt_SITE_level/config and the others.
    QList<Retained> DiscoveryConfigs() const;

    // ISO 8601 with the offset from UTC ("2025-06-01T21:15:02+02:00").
    static QString TimeText(const QDateTime& time);

private:
    QString prefix_, site_, base_;
    int pollSeconds_;
};

} // namespace lmt::server
