/*
 * Writes the figures as exposition text. An Exposition collects, for each figure, its HELP and
 * TYPE lines followed by one sample that carries the site label. MetricsText adds the figures in a
 * fixed order, skipping level, attenuation and sanction when there is no reading, and the limit
 * when the state has none.
 */
#include "MetricsText.h"

namespace lmt::server {

namespace {
// Label values escape backslash, double quote and line feed.
QString LabelValue(const QString& text) {
    // Escaping example: a site named a"b becomes a\"b inside the label.
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

class Exposition {
public:
    // The label, including its trailing space, is built once and reused for every sample.
    explicit Exposition(const QString& site)
        : label_(QStringLiteral("{site=\"") + LabelValue(site) + QStringLiteral("\"} ")) {}

    // Add("lmt_link_up", "gauge", help, 1) appends "# HELP lmt_link_up <help>", "# TYPE
    // lmt_link_up gauge" and "lmt_link_up{site="…"} 1", each line ending in a line feed.
    void Add(const char* name, const char* type, const char* help, double value) {
        text_ += QStringLiteral("# HELP %1 %2\n# TYPE %1 %3\n%1")
                     .arg(QLatin1String(name), QLatin1String(help), QLatin1String(type));
        // Values use up to 15 significant digits in the shortest form, so 3600 prints as 3600 and
        // 92.5 as 92.5.
        text_ += label_ + QString::number(value, 'g', 15) + QLatin1Char('\n');
    }
    QByteArray Bytes() const { return text_.toUtf8(); }

private:
    QString label_;
    QString text_;
};
} // namespace

QByteArray MetricsText(const QString& site, const VenueState& state,
                       const std::optional<LevelReading>& level, const TelemetryCounters& counters,
                       qint64 uptimeSeconds) {
    Exposition e(site);
    e.Add("lmt_link_up", "gauge", "1 while the server is connected to its limiter.",
          state.linkUp ? 1 : 0);
    if (level) {
        e.Add("lmt_level_dba", "gauge", "The limiter's microphone level in dBA.",
              level->LevelDbA());
        e.Add("lmt_attenuation_db", "gauge", "The attenuation the limiter applies in dB.",
              level->AttenuationDb());
    }
    if (state.limit)
        e.Add("lmt_limit_dba", "gauge",
              "The level limit in force: threshold minus the running time slot's attenuation.",
              state.limit->dbA);
    if (level)
        e.Add("lmt_sanction_active", "gauge", "1 while a sanction runs.",
              level->status.Sanction() ? 1 : 0);
    // The counters are written even when zero, since they count from the server's start and not
    // from a reading.
    e.Add("lmt_sanctions_total", "counter", "Sanctions that began since the server started.",
          double(counters.sanctions));
    e.Add("lmt_cover_openings_total", "counter",
          "Times the limiter's cover was found opened since the server started.",
          double(counters.coverOpenings));
    e.Add("lmt_relay_frames_total", "counter",
          "Frames over the serial line, both ways, since the server started.",
          double(counters.relayFrames));
    e.Add("lmt_relay_retries_total", "counter",
          "Frames sent again for want of an acknowledgement since the server started.",
          double(counters.relayRetries));
    e.Add("lmt_clients_connected", "gauge", "Clients connected to the server.", state.clients);
    e.Add("lmt_uptime_seconds", "gauge", "Seconds since the server started.",
          double(uptimeSeconds));
    return e.Bytes();
}

} // namespace lmt::server
