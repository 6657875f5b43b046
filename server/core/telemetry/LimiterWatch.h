#pragma once

#include <core/telemetry/TelemetryEvent.h>
#include <core/telemetry/VenueState.h>

#include <core/SerialEngine.h>

#include <LimiterStatus.h>
#include <LiveLimits.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

namespace lmt {
class Clock;
}

namespace lmt::server {

class ClientHub;
class FirmwareSession;
class SerialNumberService;

// What the server itself knows of its limiter while telemetry is on. A
// service above the engine: it follows the engine's frames and link, asks
// the limiter's status (85) every poll period when no client's poll has
// brought a report meanwhile, and reads the threshold and the week's slots
// when the link comes up and after every re-init (81) that went through, so
// that it knows the level, the attenuation, the marks and the limit in
// force. Its own requests go through the engine's queue at the server's
// priority (behind the link and the clients); their answers reach no client.
class LimiterWatch : public QObject {
    Q_OBJECT
public:
    LimiterWatch(SerialEngine& engine, SerialNumberService& serials, const Clock& clock,
                 int pollSeconds, QObject* parent = nullptr);

    // The client count and the client events; the firmware upload's end.
    void WatchClients(ClientHub& hub);
    void WatchFirmware(FirmwareSession& session);

    // Polls while the link to the limiter is up, from now on.
    void Start();
    void Stop();

    const VenueState& State() const { return state_; }
    // The last report, while it is fresh (three poll periods) and the link up.
    std::optional<LevelReading> Level() const;
    const TelemetryCounters& Counters() const { return counters_; }
    int PollMs() const { return pollMs_; }

    // An event another part of the server reports (the audit trail's
    // settings_written), published like the watch's own.
    void Report(const TelemetryEvent& event);

Q_SIGNALS:
    void StateChanged(const lmt::server::VenueState& state);
    void LevelReported(const lmt::server::LevelReading& reading);
    void EventOccurred(const lmt::server::TelemetryEvent& event);

private:
    void OnLinkState(LinkState state);
    void OnFrame(const LimiterMessage& message);
    void OnOwnAnswer(const LimiterMessage& answer, ClientId requester);
    void OnAcknowledged(const LimiterMessage& message);
    void OnStatus(const LimiterStatus& status);
    void Poll();
    void ReadLimits();
    void ReadSerial();
    void Refresh();
    void Emit(const QString& type, const QJsonObject& details = {});

    SerialEngine& engine_;
    SerialNumberService& serials_;
    const Clock& clock_;
    int pollMs_;
    QTimer pollTimer_;
    QElapsedTimer since_;
    bool running_ = false;

    VenueState state_;
    VenueState published_; // as StateChanged last told it
    LiveLimits limits_;
    std::optional<LevelReading> level_;
    qint64 levelAtMs_ = -1;
    TelemetryCounters counters_;
    bool limiterLinked_ = false; // ConnectedToLimiter
    bool coverMuted_ = false;
    std::optional<bool> sanction_, cover_; // last seen; nothing before the first report
    qint64 sanctionSinceMs_ = 0;
    quint64 pollTicket_ = 0; // our status request on its way; 0: none
    qint64 pollSentMs_ = 0;
    int writesSinceReInit_ = 0;
};

} // namespace lmt::server
