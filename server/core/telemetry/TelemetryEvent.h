#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace lmt::server {

// Something that happened at the venue, published once (MQTT `event`).
// Types: sanction_start, sanction_end, cover_opened, link_lost, link_found,
// client_connected, client_refused, settings_written, firmware_uploaded.
struct TelemetryEvent {
    QString type;
    QDateTime time;      // local time with its offset
    QJsonObject details; // what the type adds (port, address, duration_s ...)
};

} // namespace lmt::server
