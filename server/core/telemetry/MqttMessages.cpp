/*
 * Builds the MQTT payloads as compact JSON: the venue state, each level reading and each event,
 * plus one Home Assistant discovery config per entity. Topics share the base prefix/site/. Missing
 * values are written as JSON null instead of being left out, so every key is always present. Times
 * keep their own offset from UTC, written as a signed hours:minutes suffix.
 */
#include "MqttMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace lmt::server {

namespace {
QByteArray Compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Gives null when empty and the number otherwise.
QJsonValue Optional(const std::optional<int>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
} // namespace

// With prefix "lmt" and site "hall", the base is "lmt/hall/".
MqttMessages::MqttMessages(QString prefix, QString site, int pollSeconds)
    : prefix_(std::move(prefix)), site_(std::move(site)),
      base_(prefix_ + QLatin1Char('/') + site_ + QLatin1Char('/')), pollSeconds_(pollSeconds) {}

QString MqttMessages::TimeText(const QDateTime& time) {
    QString text = time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
    // Qt writes UTC as "Z"; the offset is spelled out like every other one,
    // so that readers that cut the offset off find it in the same place.
    if (text.endsWith(QLatin1Char('Z')))
        text.replace(text.size() - 1, 1, QStringLiteral("+00:00"));
    return text;
}

QByteArray MqttMessages::StatePayload(const VenueState& s) {
    QJsonObject o;
    o.insert(QStringLiteral("link"), s.linkUp ? QStringLiteral("up") : QStringLiteral("down"));
    o.insert(QStringLiteral("port"), s.port.isEmpty() ? QJsonValue() : QJsonValue(s.port));
    // The serial is written as a 64-bit integer.
    o.insert(QStringLiteral("serial"), s.serial ? QJsonValue(qint64(*s.serial)) : QJsonValue());
    o.insert(QStringLiteral("firmware"),
             s.firmware.isEmpty() ? QJsonValue() : QJsonValue(s.firmware));
    o.insert(QStringLiteral("threshold_dba"), Optional(s.thresholdDbA));
    o.insert(QStringLiteral("limit_dba"), s.limit ? QJsonValue(s.limit->dbA) : QJsonValue());
    o.insert(QStringLiteral("slot"), s.limit ? QJsonValue(s.limit->slot) : QJsonValue());
    o.insert(QStringLiteral("clients"), s.clients);
    return Compact(o);
}

QByteArray MqttMessages::LevelPayload(const LevelReading& r) {
    QJsonObject o;
    o.insert(QStringLiteral("time"), TimeText(r.time));
    o.insert(QStringLiteral("level_dba"), r.LevelDbA());
    o.insert(QStringLiteral("attenuation_db"), r.AttenuationDb());
    o.insert(QStringLiteral("limit_dba"), r.limit ? QJsonValue(r.limit->dbA) : QJsonValue());
    o.insert(QStringLiteral("input_left"), r.InputLeftDb());
    o.insert(QStringLiteral("input_right"), r.InputRightDb());
    o.insert(QStringLiteral("sanction"), r.status.Sanction());
    o.insert(QStringLiteral("cover_open"), r.status.CoverOpen());
    o.insert(QStringLiteral("muted"), r.muted);
    return Compact(o);
}

QByteArray MqttMessages::EventPayload(const TelemetryEvent& e) {
    // The details go in first, so type and time overwrite any key of the same name in them.
    QJsonObject o = e.details;
    o.insert(QStringLiteral("type"), e.type);
    o.insert(QStringLiteral("time"), TimeText(e.time));
    return Compact(o);
}

QList<MqttMessages::Retained> MqttMessages::DiscoveryConfigs() const {
    // id names the device and prefixes every entity: site "hall" gives lmt_hall and object ids
    // such as lmt_hall_level.
    const QString id = QStringLiteral("lmt_") + site_;
    const QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{id}},
        {QStringLiteral("name"), QStringLiteral("LMT ") + site_},
        {QStringLiteral("manufacturer"), QStringLiteral("LUMOR")},
        {QStringLiteral("model"), QStringLiteral("LMT9 limiter")},
    };
    // A level older than a few polls is no level: Home Assistant shows the
    // sensor as unavailable instead of the last number.
    const int expireAfter = std::max(10, 5 * pollSeconds_);

    // One row per entity. Level, attenuation, sanction and cover follow each reading and expire;
    // limit and link follow the state topic and do not.
    struct Entity {
        const char* component;
        const char* key;
        const char* name;
        QString topic;
        const char* valueTemplate;
        const char* unit;        // sensors
        const char* deviceClass; // or nullptr
        bool expires;
    };
    // expireAfter is five polls but at least 10 seconds: 1-second polling gives 10, and 4-second
    // polling gives 20.
    const Entity entities[] = {
        {"sensor", "level", "Level", LevelTopic(), "{{ value_json.level_dba }}", "dBA",
         "sound_pressure", true},
        {"sensor", "attenuation", "Attenuation", LevelTopic(), "{{ value_json.attenuation_db }}",
         "dB", nullptr, true},
        {"sensor", "limit", "Limit", StateTopic(), "{{ value_json.limit_dba }}", "dBA",
         "sound_pressure", false},
        {"binary_sensor", "sanction", "Sanction", LevelTopic(),
         "{{ 'ON' if value_json.sanction else 'OFF' }}", nullptr, "problem", true},
        {"binary_sensor", "cover", "Cover", LevelTopic(),
         "{{ 'ON' if value_json.cover_open else 'OFF' }}", nullptr, "opening", true},
        {"binary_sensor", "link", "Link", StateTopic(),
         "{{ 'ON' if value_json.link == 'up' else 'OFF' }}", nullptr, "connectivity", false},
    };
    QList<Retained> out;
    for (const Entity& e : entities) {
        const QString objectId = id + QLatin1Char('_') + QLatin1String(e.key);
        // The unique id and object id are the same. Availability follows OnlineTopic, where "true"
        // means online and "false" offline.
        QJsonObject c{
            {QStringLiteral("name"), QLatin1String(e.name)},
            {QStringLiteral("unique_id"), objectId},
            {QStringLiteral("object_id"), objectId},
            {QStringLiteral("state_topic"), e.topic},
            {QStringLiteral("value_template"), QLatin1String(e.valueTemplate)},
            {QStringLiteral("availability_topic"), OnlineTopic()},
            {QStringLiteral("payload_available"), QStringLiteral("true")},
            {QStringLiteral("payload_not_available"), QStringLiteral("false")},
            {QStringLiteral("device"), device},
        };
        // Only sensors carry a unit, and those also get state_class measurement; binary sensors
        // get neither.
        if (e.unit) {
            c.insert(QStringLiteral("unit_of_measurement"), QLatin1String(e.unit));
            c.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
        }
        if (e.deviceClass)
            c.insert(QStringLiteral("device_class"), QLatin1String(e.deviceClass));
        if (e.expires)
            c.insert(QStringLiteral("expire_after"), expireAfter);
        // The config topic is homeassistant/<component>/<objectId>/config, for example
        // homeassistant/sensor/lmt_hall_level/config.
        out.append({QStringLiteral("homeassistant/") + QLatin1String(e.component) +
                        QLatin1Char('/') + objectId + QStringLiteral("/config"),
                    Compact(c)});
    }
    return out;
}

} // namespace lmt::server
