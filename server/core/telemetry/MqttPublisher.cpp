/*
 * Bridges the limiter watch's signals to an MQTT link. The constructor wires three kinds of
 * publish: state changes go out retained at QoS 1, level reports at QoS 0 and not retained, and
 * events through PublishEvent. Start builds the link with a last will of `online` false. Each
 * successful connection republishes `online` true, the discovery configs, the current state and
 * then any queued events, in that order. Events that cannot be sent wait in a bounded queue, while
 * states and levels seen while disconnected are dropped; the state is resent on the next connect.
 */
#include "MqttPublisher.h"

#include <core/MonitorHub.h>
#include <core/telemetry/LimiterWatch.h>

namespace lmt::server {

MqttPublisher::MqttPublisher(const TelemetrySettings& settings, LimiterWatch& watch,
                             MonitorHub& monitors, QObject* parent)
    : QObject(parent), settings_(settings), watch_(watch), monitors_(monitors),
      messages_(settings.topicPrefix, settings.site, settings.pollSeconds) {
    // A state change while disconnected is not kept; OnConnected publishes the watch's current
    // state instead, so the retained topic still ends up current.
    connect(&watch_, &LimiterWatch::StateChanged, this, [this](const VenueState& state) {
        if (Connected())
            link_->Publish(messages_.StateTopic(), MqttMessages::StatePayload(state), 1, true);
    });
    // Levels are fire-and-forget: QoS 0, not retained, and any report missed while disconnected is
    // gone.
    connect(&watch_, &LimiterWatch::LevelReported, this, [this](const LevelReading& reading) {
        if (Connected())
            link_->Publish(messages_.LevelTopic(), MqttMessages::LevelPayload(reading), 0, false);
    });
    // Events go through PublishEvent rather than a direct publish so that ones that cannot be sent
    // are queued.
    connect(&watch_, &LimiterWatch::EventOccurred, this, &MqttPublisher::PublishEvent);
}

MqttPublisher::~MqttPublisher() {
    // Stop returns at once when there is no link, so destruction after a failed Start or an
    // earlier Stop does nothing more.
    Stop();
}

bool MqttPublisher::Start() {
    MqttLink::Options o;
    o.broker = settings_.broker;
    o.user = settings_.user;
    o.password = settings_.password;
    o.caFile = settings_.caFile;
    o.clientId = QStringLiteral("lmtserver-") + settings_.site;
    // The broker publishes this will if the server drops without a clean goodbye, so subscribers
    // see `online` turn false.
    o.willTopic = messages_.OnlineTopic();
    o.willPayload = MqttMessages::Online(false);
    link_ = std::make_unique<MqttLink>(o);
    // Both signals are connected before the link is started, so no outcome of the start is missed.
    connect(link_.get(), &MqttLink::Connected, this, &MqttPublisher::OnConnected);
    connect(link_.get(), &MqttLink::ConnectionFailed, this, &MqttPublisher::OnFailed);
    QString problem;
    if (!link_->Start(&problem)) {
        // The link is discarded on failure, so Connected() stays false, Stop does nothing and
        // events keep queuing.
        link_.reset();
        monitors_.AddNetworkLine(0, QStringLiteral("! Telemetry: MQTT off: ") + problem);
        SetStatus(QStringLiteral("MQTT off: ") + problem);
        return false;
    }
    SetStatus(QStringLiteral("MQTT connecting to ") + settings_.broker.Text());
    return true;
}

void MqttPublisher::Stop() {
    if (!link_)
        return;
    // The will only fires on an unclean drop, so the clean stop hands over the false `online`
    // payload itself.
    link_->Stop(messages_.OnlineTopic(), MqttMessages::Online(false));
    link_.reset();
    SetStatus(QStringLiteral("MQTT stopped"));
}

void MqttPublisher::SetStatus(const QString& text) {
    if (text == status_)
        return;
    status_ = text;
    Q_EMIT StatusChanged(status_);
}

void MqttPublisher::OnConnected() {
    // Resetting here makes the first unreached round after a lost connection count as a first
    // failure again.
    failedRounds_ = 0;
    monitors_.AddNetworkLine(0, QStringLiteral("Telemetry: MQTT connected to ") +
                                    settings_.broker.Text() + QStringLiteral(" as site ") +
                                    settings_.site);
    SetStatus(QStringLiteral("MQTT connected to ") + settings_.broker.Text());
    link_->Publish(messages_.OnlineTopic(), MqttMessages::Online(true), 1, true);
    for (const MqttMessages::Retained& config : messages_.DiscoveryConfigs())
        link_->Publish(config.topic, config.payload, 1, true);
    link_->Publish(messages_.StateTopic(), MqttMessages::StatePayload(watch_.State()), 1, true);
    // Drains the queue oldest first, keeping the events in the order they happened.
    while (!waiting_.empty()) {
        link_->Publish(messages_.EventTopic(), MqttMessages::EventPayload(waiting_.front()), 1,
                       false);
        waiting_.pop_front();
    }
}

void MqttPublisher::OnFailed(const QString& reason, bool wasConnected, int nextTryMs) {
    // Rounds up to whole seconds: 1500 ms gives "2 s", 1000 ms gives "1 s" and 0 ms gives "0 s".
    const QString next = QStringLiteral("; next try in %1 s").arg((nextTryMs + 999) / 1000);
    if (wasConnected) {
        monitors_.AddNetworkLine(0, QStringLiteral("! Telemetry: MQTT connection to ") +
                                        settings_.broker.Text() + QStringLiteral(" lost (") +
                                        reason + QLatin1Char(')') + next);
    } else {
        // The first failed round is a fault worth seeing; the repeats are normal lines.
        monitors_.AddNetworkLine(failedRounds_ == 0 ? 0 : 1,
                                 QStringLiteral("! Telemetry: MQTT broker ") +
                                     settings_.broker.Text() + QStringLiteral(" not reached (") +
                                     reason + QLatin1Char(')') + next);
    }
    ++failedRounds_;
    SetStatus(QStringLiteral("MQTT broker ") + settings_.broker.Text() +
              QStringLiteral(" not reached (") + reason + QLatin1Char(')'));
}

void MqttPublisher::PublishEvent(const TelemetryEvent& event) {
    // Sends at once only when connected and Publish reports success; in every other case the event
    // is queued.
    if (Connected() &&
        link_->Publish(messages_.EventTopic(), MqttMessages::EventPayload(event), 1, false))
        return;
    waiting_.push_back(event);
    // The queue holds at most 100 events; the 101st pushes out the oldest, so the newest ones
    // survive a long outage.
    if (waiting_.size() > MaxWaitingEvents)
        waiting_.pop_front();
}

} // namespace lmt::server
