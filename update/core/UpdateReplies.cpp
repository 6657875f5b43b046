/*
 * Splits the update server's replies into lines and parses the firmware version, serial number and
 * address lines they may hold. Also compares firmware versions and recognises the configuration's
 * up-to-date reply.
 */
#include "UpdateReplies.h"

#include <QStringDecoder>

namespace lmt::update {

QStringList ReplyLines(const QByteArray& reply) {
    // Splits on LF and then strips a trailing CR, so LF and CRLF replies give the same lines.
    QStringList lines = ReplyText(reply).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line, or an empty reply
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

QString ReplyText(const QByteArray& reply) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(reply);
    if (utf8.hasError())
        return QString::fromLatin1(reply);
    return text;
}

LimiterFirmware LatestFirmwareFromLine(const QString& line) {
    if (!line.startsWith(QLatin1String(LatestFirmwarePrefix)) || line.size() < 10)
        return {};
    const QChar h = line[5], l = line[7], b = line[9];
    // isDigit also accepts non-ASCII digits, and the tests against '9' reject those, so each part
    // is one ASCII digit from positions 5, 7 and 9.
    if (!h.isDigit() || !l.isDigit() || !b.isDigit() || h.unicode() > '9' || l.unicode() > '9' ||
        b.unicode() > '9')
        return {};
    return {uint8_t(h.unicode() - '0'), uint8_t(l.unicode() - '0'), uint8_t(b.unicode() - '0'), 0};
}

QString LatestVersionText(const QByteArray& reply) {
    for (const QString& line : ReplyLines(reply)) {
        if (!line.startsWith(QLatin1String(LatestFirmwarePrefix)))
            continue;
        const LimiterFirmware v = LatestFirmwareFromLine(line);
        // Only the first line with the prefix counts; a version of all zeros gives no text.
        if (v.high == 0 && v.low == 0 && v.build == 0)
            return {};
        return QStringLiteral("%1.%2.%3").arg(v.high).arg(v.low).arg(v.build);
    }
    return {};
}

// Compares high, then low, then build; equal versions are not newer.
bool IsNewerFirmware(const LimiterFirmware& latest, const LimiterFirmware& limiter) {
    if (latest.high != limiter.high)
        return latest.high > limiter.high;
    if (latest.low != limiter.low)
        return latest.low > limiter.low;
    return latest.build > limiter.build;
}

std::optional<qint64> SerialFromLine(const QString& line) {
    if (!line.startsWith(QLatin1String(SerialPrefix)))
        return std::nullopt;
    const QString rest = line.mid(int(sizeof(SerialPrefix)) - 1);
    // At most 18 characters, so any accepted number fits in a qint64; a sign is allowed only first
    // and never alone.
    if (rest.isEmpty() || rest.size() > 18)
        return std::nullopt;
    for (int i = 0; i < rest.size(); ++i) {
        const char16_t c = rest[i].unicode();
        if (!(c >= '0' && c <= '9') && !(i == 0 && (c == '-' || c == '+') && rest.size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

bool FitsSerialNumber(qint64 number) {
    return number >= 0 && number < qint64(NoSerialNumber);
}

std::optional<QString> AddressFromLine(const QString& line) {
    if (!line.startsWith(QLatin1String(AddressPrefix)))
        return std::nullopt;
    // Takes at most 15 characters after the prefix; a shorter rest, even an empty one, is returned
    // whole.
    return line.mid(int(sizeof(AddressPrefix)) - 1, 15);
}

bool ConfigUpToDate(const QByteArray& reply) {
    // An exact byte comparison: any extra line end or blank makes it false.
    return reply == ConfigUpToDateReply;
}

} // namespace lmt::update
