#pragma once

#include <core/telemetry/VenueState.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace lmt::server {

// The venue's figures in Prometheus' text exposition format (version 0.0.4),
// each with the site's label. The level, attenuation and sanction gauges are
// left out while no fresh report is there, and the limit while it is not
// known, so that a dashboard shows a gap instead of an old number.
QByteArray MetricsText(const QString& site, const VenueState& state,
                       const std::optional<LevelReading>& level, const TelemetryCounters& counters,
                       qint64 uptimeSeconds);

} // namespace lmt::server
