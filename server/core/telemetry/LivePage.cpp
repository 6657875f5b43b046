/*
 * Builds the staff's live page and the JSON behind it. PickLanguage chooses one of the four rows
 * of kTexts from an Accept-Language header. LiveJson turns the venue state, the fresh reading and
 * the hour's history into the object that /live answers. PageHtml reads the page from the
 * program's resources and fills its @…@ placeholders with the translated texts, a colour class and
 * that same object. The Language enum and kTexts share one order, so an index into the table and
 * an enum value convert both ways.
 */
#include "LivePage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <array>

namespace lmt::server::live {

namespace {

// Longest Accept-Language considered; browsers send a few dozen bytes.
constexpr qsizetype kMaxAcceptLanguage = 512;

// One row per language: code is the lower-case primary subtag that PickLanguage compares against,
// and the other fields are the page's words in that language.
struct Texts {
    const char* code;
    const char* title;
    const char* limit;
    const char* slot;
    const char* attenuation;
    const char* sanction;
    const char* cover;
    const char* muted;
    const char* hour;
    const char* yes;
    const char* no;
    const char* linkDown;
    const char* waiting;
    const char* offline;
};

// English, Dutch, French, German.
const std::array<Texts, 4> kTexts{{
    {"en", "Sound level", "Limit", "Time slot", "Attenuation", "Sanction", "Cover open", "Muted",
     "Last hour", "yes", "no", "No connection to the limiter", "Waiting for the limiter…",
     "The server does not answer"},
    {"nl", "Geluidsniveau", "Limiet", "Tijdvak", "Demping", "Sanctie", "Deksel open", "Gedempt",
     "Afgelopen uur", "ja", "nee", "Geen verbinding met de limiter", "Wachten op de limiter…",
     "De server antwoordt niet"},
    {"fr", "Niveau sonore", "Limite", "Plage horaire", "Atténuation", "Sanction", "Capot ouvert",
     "Son coupé", "Dernière heure", "oui", "non", "Pas de liaison avec le limiteur",
     "En attente du limiteur…", "Le serveur ne répond pas"},
    {"de", "Schallpegel", "Grenzwert", "Zeitfenster", "Dämpfung", "Sanktion", "Deckel offen",
     "Stummgeschaltet", "Letzte Stunde", "ja", "nein", "Keine Verbindung zum Begrenzer",
     "Warten auf den Begrenzer…", "Der Server antwortet nicht"},
}};

QString Html(const QString& text) {
    return text.toHtmlEscaped();
}

// JSON inside a <script> element: "</" and "<!--" must not appear.
QByteArray ScriptJson(const QJsonObject& o) {
    QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    json.replace("<", "\\u003c");
    return json;
}

// Picks the colour class for the level. It is grey without a level or while the link is not up,
// red during a sanction or when the level reaches the limit, amber within 3 dB below the limit,
// and green otherwise. With a limit of 95, a level of 95 is red, 92 amber and 91 green. Without a
// known limit, only a sanction turns it red.
QString ColourOf(const QJsonObject& live) {
    const QJsonValue level = live.value(QStringLiteral("level_dba"));
    const QJsonValue limit = live.value(QStringLiteral("limit_dba"));
    if (level.isNull() || live.value(QStringLiteral("link")).toString() != QLatin1String("up"))
        return QStringLiteral("grey");
    if (live.value(QStringLiteral("sanction")).toBool() ||
        (!limit.isNull() && level.toInt() >= limit.toInt()))
        return QStringLiteral("red");
    if (!limit.isNull() && level.toInt() >= limit.toInt() - 3)
        return QStringLiteral("amber");
    return QStringLiteral("green");
}

} // namespace

Language PickLanguage(const QByteArray& header) {
    Language best = Language::English;
    double bestWeight = 0;
    // Only the first 512 bytes are read. Each comma-separated entry is split at ';' into its tag
    // and parameters, and only the primary subtag is kept, so "de-CH" counts as "de".
    for (const QByteArray& raw : header.left(kMaxAcceptLanguage).split(',')) {
        const QList<QByteArray> parts = raw.trimmed().split(';');
        const QByteArray primary = parts.value(0).trimmed().toLower().split('-').value(0);
        // An entry without q= weighs 1. A q that does not parse weighs 0 and so can never win.
        double weight = 1.0;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray p = parts[i].trimmed();
            if (p.startsWith("q=")) {
                bool ok = false;
                weight = p.mid(2).toDouble(&ok);
                if (!ok)
                    weight = 0;
            }
        }
        for (size_t k = 0; k < kTexts.size(); ++k) {
            // The comparison is strict, so a language needs a positive weight to win and the
            // earlier entry stays on a tie. For "de-CH;q=0.9, fr;q=0.95" French wins; for "es, it"
            // nothing matches and English is kept.
            if (primary == kTexts[k].code && weight > bestWeight) {
                best = Language(k);
                bestWeight = weight;
            }
        }
    }
    return best;
}

QJsonObject LiveJson(const QString& site, const VenueState& state,
                     const std::optional<LevelReading>& level, const LevelHistory& history,
                     int pollMs, const QDateTime& now) {
    QJsonObject o;
    o.insert(QStringLiteral("site"), site);
    o.insert(QStringLiteral("link"), state.linkUp ? QStringLiteral("up") : QStringLiteral("down"));
    o.insert(QStringLiteral("poll_ms"), pollMs);
    o.insert(QStringLiteral("limit_dba"),
             state.limit ? QJsonValue(state.limit->dbA) : QJsonValue());
    o.insert(QStringLiteral("slot"), state.limit ? QJsonValue(state.limit->slot) : QJsonValue());
    o.insert(QStringLiteral("level_dba"), level ? QJsonValue(level->LevelDbA()) : QJsonValue());
    o.insert(QStringLiteral("attenuation_db"),
             level ? QJsonValue(level->AttenuationDb()) : QJsonValue());
    // With no fresh reading, sanction, cover_open and muted read false, not null.
    o.insert(QStringLiteral("sanction"), level && level->status.Sanction());
    o.insert(QStringLiteral("cover_open"), level && level->status.CoverOpen());
    o.insert(QStringLiteral("muted"), level && level->muted);
    QJsonArray points;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Each bucket becomes [offset, level, limit]. The offset is the bucket's start minus now in
    // whole seconds, so it is negative: a bucket that began 30 minutes ago gives -1800.
    for (const LevelHistory::Point& p : history.Points(now))
        points.append(QJsonArray{qint64((p.startMs - nowMs) / 1000), p.levelDbA,
                                 p.limitDbA ? QJsonValue(*p.limitDbA) : QJsonValue()});
    o.insert(QStringLiteral("history"), points);
    return o;
}

QByteArray PageHtml(Language language, const QString& site, const QJsonObject& live) {
    QFile file(QStringLiteral(":/telemetry/live.html"));
    // If the embedded page cannot be opened, a minimal fixed page is answered instead of an error.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<!DOCTYPE html><title>LMT</title><p>The page is missing.</p>");
    QString html = QString::fromUtf8(file.readAll());
    const Texts& t = kTexts[size_t(language)];
    auto u = [](const char* text) { return QString::fromUtf8(text); };
    const QJsonObject texts{
        {QStringLiteral("yes"), u(t.yes)},           {QStringLiteral("no"), u(t.no)},
        {QStringLiteral("linkDown"), u(t.linkDown)}, {QStringLiteral("waiting"), u(t.waiting)},
        {QStringLiteral("offline"), u(t.offline)},
    };
    const QJsonValue level = live.value(QStringLiteral("level_dba"));
    QString notice;
    // The link message takes precedence. The waiting message shows only while the link is up and
    // no level is there yet.
    if (live.value(QStringLiteral("link")).toString() != QLatin1String("up"))
        notice = u(t.linkDown);
    else if (level.isNull())
        notice = u(t.waiting);
    // Texts that land in markup are HTML-escaped. @TEXTS@ and @LIVE@ go into script elements as
    // JSON guarded by ScriptJson. The level shows as an en dash when absent.
    const struct {
        const char* key;
        QString value;
    } fills[] = {
        {"@LANG@", u(t.code)},
        {"@TITLE@", Html(u(t.title))},
        {"@SITE@", Html(site)},
        {"@NOTICE@", Html(notice)},
        {"@CLASS@", ColourOf(live)},
        {"@LEVEL@", level.isNull() ? QStringLiteral("–") : QString::number(level.toInt())},
        {"@T_LIMIT@", Html(u(t.limit))},
        {"@T_SLOT@", Html(u(t.slot))},
        {"@T_ATTENUATION@", Html(u(t.attenuation))},
        {"@T_SANCTION@", Html(u(t.sanction))},
        {"@T_COVER@", Html(u(t.cover))},
        {"@T_MUTED@", Html(u(t.muted))},
        {"@T_HOUR@", Html(u(t.hour))},
        {"@TEXTS@", QString::fromUtf8(ScriptJson(texts))},
        {"@LIVE@", QString::fromUtf8(ScriptJson(live))},
    };
    // Every occurrence of each placeholder is replaced, one key after another in the table's
    // order.
    for (const auto& f : fills)
        html.replace(QLatin1String(f.key), f.value);
    return html.toUtf8();
}

} // namespace lmt::server::live
