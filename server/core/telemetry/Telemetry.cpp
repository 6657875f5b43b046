/*
 * Owns the telemetry parts and starts the ones the settings turn on. Start builds a LimiterWatch,
 * then optionally an MqttPublisher fed by that watch and a TelemetryHttp whose routes read the
 * watch, the level history and the clock afresh on each request. Every level report is also added
 * to history_, which the live page and its JSON draw on. Stop halts the parts but keeps the
 * objects, so watch_, mqtt_ and http_ stay non-null afterwards. StatusChanged carries the combined
 * line from StatusText and fires only when that line changes.
 */
#include "Telemetry.h"

#include <core/telemetry/LimiterWatch.h>
#include <core/telemetry/LivePage.h>
#include <core/telemetry/MetricsText.h>
#include <core/telemetry/MqttPublisher.h>
#include <core/telemetry/TelemetryHttp.h>

#include <core/ClientHub.h>
#include <core/MonitorHub.h>

#include <Clock.h>

#include <QJsonDocument>

namespace lmt::server {

Telemetry::Telemetry(SerialEngine& engine, SerialNumberService& serials, ClientHub& hub,
                     FirmwareSession& firmware, MonitorHub& monitors, const Clock& clock,
                     QObject* parent)
    : QObject(parent), engine_(engine), serials_(serials), hub_(hub), firmware_(firmware),
      monitors_(monitors), clock_(clock) {
    // Uptime for /metrics is counted from construction, not from Start.
    uptime_.start();
}

Telemetry::~Telemetry() {
    Stop();
}

void Telemetry::Start(const TelemetrySettings& settings, const QList<QHostAddress>& bindings) {
    // A second Start while running is ignored, including its new settings.
    if (started_)
        return;
    settings_ = settings;
    // Settings problems are reported even when everything is off, so a mistyped key that turns
    // telemetry off is still visible.
    for (const QString& problem : settings_.problems)
        monitors_.AddNetworkLine(0, QStringLiteral("! Telemetry: [Telemetry] ") + problem);
    // With nothing on, started_ stays false and StatusText reports "Telemetry: off".
    if (!settings_.AnyOn())
        return;
    started_ = true;

    watch_ = new LimiterWatch(engine_, serials_, clock_, settings_.pollSeconds, this);
    watch_->WatchClients(hub_);
    watch_->WatchFirmware(firmware_);
    // A reading without a limit is stored with an empty limit rather than a number.
    connect(watch_, &LimiterWatch::LevelReported, this, [this](const LevelReading& r) {
        history_.Add(r.time, r.LevelDbA(),
                     r.limit ? std::optional<int>(r.limit->dbA) : std::nullopt);
    });
    watch_->Start();

    // The publisher's StatusChanged is connected before its Start, so the first MQTT status
    // already reaches EmitStatus.
    if (settings_.MqttOn()) {
        mqtt_ = new MqttPublisher(settings_, *watch_, monitors_, this);
        connect(mqtt_, &MqttPublisher::StatusChanged, this, &Telemetry::EmitStatus);
        mqtt_->Start();
    }
    if (settings_.HttpOn()) {
        const auto json = [](const QJsonObject& o) {
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        TelemetryHttp::Routes routes;
        // The page embeds the same JSON that /live serves, so it shows current values as soon as
        // it loads.
        routes.page = [this](const QByteArray& acceptLanguage) {
            const QJsonObject now = live::LiveJson(settings_.site, watch_->State(), watch_->Level(),
                                                   history_, watch_->PollMs(), clock_.Now());
            return TelemetryHttp::Reply{
                live::PageHtml(live::PickLanguage(acceptLanguage), settings_.site, now),
                QByteArrayLiteral("text/html; charset=utf-8")};
        };
        routes.live = [this, json] {
            return TelemetryHttp::Reply{
                json(live::LiveJson(settings_.site, watch_->State(), watch_->Level(), history_,
                                    watch_->PollMs(), clock_.Now())),
                QByteArrayLiteral("application/json")};
        };
        routes.metrics = [this] {
            return TelemetryHttp::Reply{
                MetricsText(settings_.site, watch_->State(), watch_->Level(), watch_->Counters(),
                            uptime_.elapsed() / 1000),
                QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8")};
        };
        http_ = new TelemetryHttp(std::move(routes), this);
        // A failed listen is recorded in httpProblem_ and a monitor line; watch and MQTT keep
        // running.
        ListenHttp(bindings);
    }
    monitors_.AddNetworkLine(0, StatusText());
    EmitStatus();
}

void Telemetry::EmitStatus() {
    const QString text = StatusText();
    if (text == lastStatus_)
        return;
    lastStatus_ = text;
    Q_EMIT StatusChanged(text);
}

void Telemetry::ListenHttp(const QList<QHostAddress>& bindings) {
    if (!http_)
        return;
    QString error;
    // Clearing the problem on success keeps StatusText from showing an earlier bind error.
    if (http_->Listen(bindings, settings_.httpPort, &error)) {
        httpProblem_.clear();
    } else {
        httpProblem_ = error;
        monitors_.AddNetworkLine(0, QStringLiteral("! Telemetry: page and metrics not served: ") +
                                        error);
    }
}

void Telemetry::Rebind(const QList<QHostAddress>& bindings) {
    // Rebind acts only when HTTP is on; Listen closes the old listeners before binding the new
    // addresses.
    if (!http_)
        return;
    ListenHttp(bindings);
    EmitStatus();
}

void Telemetry::Stop() {
    if (!started_)
        return;
    started_ = false;
    if (watch_)
        watch_->Stop();
    if (mqtt_)
        mqtt_->Stop();
    if (http_)
        http_->Close();
    // With started_ now false, the emitted text is "Telemetry: stopped".
    EmitStatus();
}

QString Telemetry::StatusText() const {
    if (!settings_.AnyOn())
        return QStringLiteral("Telemetry: off");
    if (!started_)
        return QStringLiteral("Telemetry: stopped");
    QStringList parts;
    // Parts join as, for example, "Telemetry: MQTT off; page and metrics on port 8080".
    parts << (mqtt_ ? mqtt_->StatusText() : QStringLiteral("MQTT off"));
    if (!http_)
        parts << QStringLiteral("page and metrics off");
    else if (http_->Listening())
        parts << QStringLiteral("page and metrics on port %1").arg(http_->Port());
    else
        parts << QStringLiteral("page and metrics not served (%1)").arg(httpProblem_);
    return QStringLiteral("Telemetry: ") + parts.join(QStringLiteral("; "));
}

quint16 Telemetry::HttpPort() const {
    // Also 0 after Close or a failed Listen, since both leave the port at 0.
    return http_ ? http_->Port() : 0;
}

void Telemetry::PublishEvent(const QString& type, const QJsonObject& details) {
    // Without a watch (telemetry off or never started) the event is dropped silently.
    if (watch_)
        watch_->Report({type, clock_.Now(), details});
}

} // namespace lmt::server
