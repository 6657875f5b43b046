/*
 * Turns an AuditRecord into one JSON line whose bytes can be hashed again, and turns such a line
 * back into a record. CanonicalText writes the fields by hand in a fixed order. ChainHash hashes
 * prev followed by those bytes, and Seal puts the resulting hash in as the last member. ParseLine
 * reverses Seal by cutting the hash member out and checking the fields. It accepts a line only if
 * writing its fields again gives the same bytes, so the hash always covers exactly what a reader
 * sees.
 */
#include <core/audit/AuditRecord.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace lmt::server::audit {

namespace {

void AppendString(QByteArray& out, const QString& text) {
    out += '"';
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            // Indexed by the high nibble (u >> 4) and then the low nibble (u & 0xF).
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendValue(QByteArray& out, const QJsonValue& value);

// Sorting the keys makes the bytes independent of the order in which the object was built, so the
// same details always hash the same way.
void AppendObject(QByteArray& out, const QJsonObject& object) {
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end());
    out += '{';
    bool first = true;
    for (const QString& key : keys) {
        if (!first)
            out += ',';
        first = false;
        AppendString(out, key);
        out += ':';
        AppendValue(out, object.value(key));
    }
    out += '}';
}

void AppendValue(QByteArray& out, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    // llround turns 2.6 into 3. A line holding 2.6 therefore parses, but writing it again gives a
    // different text, so ParseLine rejects it as not canonical.
    case QJsonValue::Double:
        // Whole numbers only: counts, sizes, sequence numbers.
        out += QByteArray::number(qint64(std::llround(value.toDouble())));
        break;
    case QJsonValue::String:
        AppendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out += '[';
        bool first = true;
        for (const QJsonValue& v : value.toArray()) {
            if (!first)
                out += ',';
            first = false;
            AppendValue(out, v);
        }
        out += ']';
        break;
    }
    case QJsonValue::Object:
        AppendObject(out, value.toObject());
        break;
    // Null and Undefined both land here and are written as null.
    default:
        out += "null";
        break;
    }
}

// An empty text is written as JSON null. ParseLine reads null back through toString as an empty
// QString, so the round trip gives the same bytes.
void AppendOptional(QByteArray& out, const QString& text) {
    if (text.isEmpty())
        out += "null";
    else
        AppendString(out, text);
}

// Exactly 64 lower-case hexadecimal digits; upper-case digits are refused, because toHex never
// produces them.
bool IsHash(const QByteArray& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<ParsedLine> Fail(QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

QByteArray CanonicalText(const AuditRecord& r) {
    QByteArray out;
    out.reserve(256);
    // The field order is fixed here, not sorted; only the keys inside details are sorted.
    out += "{\"seq\":";
    out += QByteArray::number(r.seq);
    out += ",\"time\":";
    AppendString(out, r.time);
    out += ",\"event\":";
    AppendString(out, r.event);
    out += ",\"peer\":";
    AppendString(out, r.peer);
    out += ",\"rights\":";
    AppendOptional(out, r.rights);
    out += ",\"slot\":";
    AppendOptional(out, r.slot);
    out += ",\"details\":";
    AppendObject(out, r.details);
    out += ",\"prev\":";
    AppendString(out, r.prev);
    out += '}';
    return out;
}

// prev goes in as its Latin-1 bytes, directly followed by the canonical text, with no separator.
QString ChainHash(const QString& prev, const QByteArray& canonical) {
    QCryptographicHash sha(QCryptographicHash::Sha256);
    sha.addData(prev.toLatin1());
    sha.addData(canonical);
    return QString::fromLatin1(sha.result().toHex());
}

void Seal(AuditRecord& record) {
    const QByteArray canonical = CanonicalText(record);
    record.hash = ChainHash(record.prev, canonical);
    // The canonical text always ends in '}'. Dropping that brace and appending ,"hash":"<64
    // digits>"} gives the line. ParseLine undoes this by cutting at the hash key and adding '}'
    // back.
    record.line =
        canonical.left(canonical.size() - 1) + ",\"hash\":\"" + record.hash.toLatin1() + "\"}";
}

std::optional<ParsedLine> ParseLine(const QByteArray& line, QString* why) {
    static const QByteArray hashKey = ",\"hash\":\"";
    if (line.size() > MaxLineBytes)
        return Fail(why, QStringLiteral("line longer than %1 bytes").arg(MaxLineBytes));
    // The last occurrence is used, so a details key named hash earlier in the line cannot be taken
    // for the record's own hash member.
    const qsizetype at = line.lastIndexOf(hashKey);
    // From the hash key to the end there must be exactly 75 bytes: 9 for the key, 64 digits and 2
    // for the closing quote and brace.
    if (!line.startsWith('{') || at < 0 || !line.endsWith("\"}") ||
        line.size() - at != hashKey.size() + 64 + 2)
        return Fail(why, QStringLiteral("not a record (no hash at its end)"));
    const QByteArray hash = line.mid(at + hashKey.size(), 64);
    if (!IsHash(hash))
        return Fail(why, QStringLiteral("the hash is not 64 hexadecimal digits"));

    ParsedLine parsed;
    // The line's own bytes with the hash member removed; this is the text the hash is checked
    // against, not a new serialisation.
    parsed.canonical = line.left(at) + '}';
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(parsed.canonical, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Fail(why, QStringLiteral("not JSON: ") + error.errorString());
    const QJsonObject o = doc.object();
    static const QStringList keys = {"seq",    "time", "event",   "peer",
                                     "rights", "slot", "details", "prev"};
    for (const QString& key : keys)
        if (!o.contains(key))
            return Fail(why, QStringLiteral("no \"%1\"").arg(key));
    // With all eight keys present, a larger object means it has extra members.
    if (o.size() != keys.size())
        return Fail(why, QStringLiteral("fields that a record does not have"));
    const auto optionalText = [](const QJsonValue& v) { return v.isNull() || v.isString(); };
    if (!o.value("seq").isDouble() || !o.value("time").isString() || !o.value("event").isString() ||
        !o.value("peer").isString() || !optionalText(o.value("rights")) ||
        !optionalText(o.value("slot")) || !o.value("details").isObject() ||
        !o.value("prev").isString())
        return Fail(why, QStringLiteral("a field of the wrong type"));
    AuditRecord& r = parsed.record;
    const double seq = o.value("seq").toDouble();
    // 9e15 stays below 2^53, so every accepted value is exactly representable as a double and
    // converts to qint64 without loss.
    if (seq < 1 || seq > 9e15 || seq != std::floor(seq))
        return Fail(why, QStringLiteral("seq is not a whole number from 1"));
    r.seq = qint64(seq);
    r.time = o.value("time").toString();
    r.event = o.value("event").toString();
    r.peer = o.value("peer").toString();
    // A null rights or slot becomes an empty QString here, matching what AppendOptional writes for
    // empty text.
    r.rights = o.value("rights").toString();
    r.slot = o.value("slot").toString();
    r.details = o.value("details").toObject();
    r.prev = o.value("prev").toString();
    // The genesis hash of 64 zeros passes this check like any other hash.
    if (!IsHash(r.prev.toLatin1()))
        return Fail(why, QStringLiteral("prev is not 64 hexadecimal digits"));
    r.hash = QString::fromLatin1(hash);
    r.line = line;
    // Only what this program writes: the same fields written again give the
    // same bytes, so what a reader shows is what the hash covers.
    if (CanonicalText(r) != parsed.canonical)
        return Fail(why, QStringLiteral("not in canonical form"));
    return parsed;
}

// The length is counted in UTF-16 units. A cut text keeps max units plus "...": 600 units with max
// 512 give 515.
QString Bounded(const QString& text, qsizetype max) {
    return text.size() <= max ? text : text.left(max) + QStringLiteral("...");
}

} // namespace lmt::server::audit
