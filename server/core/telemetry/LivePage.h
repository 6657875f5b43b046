#pragma once

#include <core/telemetry/LevelHistory.h>
#include <core/telemetry/VenueState.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace lmt::server {

// The read-only live page for the venue's staff: the level now against the
// limit, the slot, the marks and the last hour, in English, Dutch, French or
// German by the browser's language. It is one HTML file inside the program
// (no outside fonts or scripts); the server fills in the reading it has, and
// the page then follows /live.
namespace live {

enum class Language { English, Dutch, French, German };

// The language the browser prefers most among the four (Accept-Language,
// weights honoured); English when it names none of them.
Language PickLanguage(const QByteArray& acceptLanguage);

// What /live answers: the reading now and the hour's buckets
// ([seconds before now, loudest level, limit or null], oldest first).
QJsonObject LiveJson(const QString& site, const VenueState& state,
                     const std::optional<LevelReading>& level, const LevelHistory& history,
                     int pollMs, const QDateTime& now);

// The page, with `live` (LiveJson) already shown.
QByteArray PageHtml(Language language, const QString& site, const QJsonObject& live);

} // namespace live
} // namespace lmt::server
