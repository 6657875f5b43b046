#pragma once

#include <core/telemetry/LevelHistory.h>
#include <core/telemetry/TelemetryEvent.h>
#include <core/telemetry/TelemetrySettings.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace lmt {
class Clock;
}

namespace lmt::server {

class ClientHub;
class FirmwareSession;
class LimiterWatch;
class MonitorHub;
class MqttPublisher;
class SerialEngine;
class SerialNumberService;
class TelemetryHttp;

// The server's telemetry ([Telemetry] of LMT9Server.ini): while any output
// is on, the limiter watch polls and reads what the server needs to know;
// MQTT publishes it to a broker (with Home Assistant discovery), and the
// HTTP port serves Prometheus' /metrics and the venue's live page. All of
// it is off unless configured.
class Telemetry : public QObject {
    Q_OBJECT
public:
    Telemetry(SerialEngine& engine, SerialNumberService& serials, ClientHub& hub,
              FirmwareSession& firmware, MonitorHub& monitors, const Clock& clock,
              QObject* parent = nullptr);
    ~Telemetry() override;

    // Starts what `settings` turns on; the page and metrics listen on
    // `bindings` (the server's bound addresses).
    void Start(const TelemetrySettings& settings, const QList<QHostAddress>& bindings);
    // The server's bindings changed: the HTTP port follows them.
    void Rebind(const QList<QHostAddress>& bindings);
    // `online` false to the broker, the port closed, polling ended.
    void Stop();

    bool On() const { return settings_.AnyOn() && started_; }
    const TelemetrySettings& Settings() const { return settings_; }
    // One line for the network monitor and the headless status:
    // "Telemetry: MQTT connected to mqtt://...; page and metrics on port 8080".
    QString StatusText() const;
    // The HTTP port listening now; 0 when none.
    quint16 HttpPort() const;

    // An event of another part of the server (the audit trail's
    // settings_written), published on MQTT's `event` topic like the
    // telemetry's own.
    void PublishEvent(const QString& type, const QJsonObject& details = {});

    LimiterWatch* Watch() const { return watch_; }

Q_SIGNALS:
    void StatusChanged(const QString& text);

private:
    void ListenHttp(const QList<QHostAddress>& bindings);
    // StatusChanged, when the text did change.
    void EmitStatus();

    SerialEngine& engine_;
    SerialNumberService& serials_;
    ClientHub& hub_;
    FirmwareSession& firmware_;
    MonitorHub& monitors_;
    const Clock& clock_;
    TelemetrySettings settings_;
    LimiterWatch* watch_ = nullptr;
    MqttPublisher* mqtt_ = nullptr;
    TelemetryHttp* http_ = nullptr;
    LevelHistory history_;
    QElapsedTimer uptime_;
    QString httpProblem_;
    QString lastStatus_;
    bool started_ = false;
};

} // namespace lmt::server
