#pragma once

#include <LimiterStatus.h>
#include <LiveLimits.h>

#include <QDateTime>
#include <QString>

#include <optional>

namespace lmt::server {

// What the server knows of its venue's limiter, apart from the level: what
// MQTT keeps as the retained `state` and the live page's header shows.
struct VenueState {
    bool linkUp = false; // connected to the limiter (or its display unit)
    QString port;
    std::optional<quint32> serial;
    QString firmware; // "2.1 bld 7"; empty until the limiter said
    std::optional<int> thresholdDbA;
    std::optional<LimitInForce> limit; // the limit in force now
    int clients = 0;

    bool operator==(const VenueState&) const = default;
};

// One status report of the limiter, as the venue's level now.
struct LevelReading {
    QDateTime time; // local time with its offset
    LimiterStatus status;
    std::optional<LimitInForce> limit;
    bool muted = false; // audio muted: the cover's latched mute or a failed VCA

    int LevelDbA() const { return status.LevelDbA(); }
    double AttenuationDb() const { return status.AttenuationDb(); }
    // The limiter's left and right input levels, in dB.
    double InputLeftDb() const { return (int(status.left) - 192) / 2.0; }
    double InputRightDb() const { return (int(status.right) - 192) / 2.0; }
};

// What the server counted since it started.
struct TelemetryCounters {
    quint64 sanctions = 0;     // sanctions that began
    quint64 coverOpenings = 0; // times the cover was found opened
    quint64 relayFrames = 0;   // frames over the serial line, both ways
    quint64 relayRetries = 0;  // second and third transmissions
};

} // namespace lmt::server
