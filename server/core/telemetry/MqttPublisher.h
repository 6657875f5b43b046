#pragma once

#include <core/telemetry/MqttLink.h>
#include <core/telemetry/MqttMessages.h>
#include <core/telemetry/TelemetrySettings.h>

#include <QObject>
#include <QString>

#include <deque>
#include <memory>

namespace lmt::server {

class LimiterWatch;
class MonitorHub;

// Publishes what the watch knows to the broker: on every connect the
// retained `online` true, the discovery configs and the state; then the
// state when it changes, a level per report and the events. Events that
// happen while the broker is away wait (the last few) for the next
// connection; levels are not kept. Each failed round costs one network
// monitor line.
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr size_t MaxWaitingEvents = 100;

    MqttPublisher(const TelemetrySettings& settings, LimiterWatch& watch, MonitorHub& monitors,
                  QObject* parent = nullptr);
    ~MqttPublisher() override;

    // False (with a monitor line) when the connection could not even start.
    bool Start();
    // `online` false, a clean goodbye, the thread ended.
    void Stop();

    bool Connected() const { return link_ && link_->IsConnected(); }
    // "MQTT connected to mqtt://host:1883", "MQTT: no broker at ... (reason)".
    QString StatusText() const { return status_; }
    const MqttMessages& Messages() const { return messages_; }

Q_SIGNALS:
    void StatusChanged(const QString& text);

private:
    void OnConnected();
    void OnFailed(const QString& reason, bool wasConnected, int nextTryMs);
    void SetStatus(const QString& text);
    void PublishEvent(const TelemetryEvent& event);

    TelemetrySettings settings_;
    LimiterWatch& watch_;
    MonitorHub& monitors_;
    MqttMessages messages_;
    std::unique_ptr<MqttLink> link_;
    std::deque<TelemetryEvent> waiting_;
    QString status_;
    int failedRounds_ = 0;
};

} // namespace lmt::server
