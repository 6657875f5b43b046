/*
 * Turns lmtctl's command words into a checked Command, and reads the remote server's password from
 * a file. ParseCommand handles status, info, read and write itself, checking area, address and
 * sizes against the memory map, and hands the settings, clock, log and report verbs to their own
 * parsers. The error helpers fill *error only when a pointer is given, so callers may pass null.
 */
#include <ctl/CtlCommand.h>

#include <ctl/CtlClockCommands.h>
#include <ctl/CtlLogCommands.h>
#include <ctl/CtlReportCommands.h>
#include <ctl/CtlSettingsCommands.h>

#include <MemoryMap.h>

#include <CommandLine.h>

#include <QFile>

namespace lmt::client::ctl {

QString IsoDate(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Blanks around the number are dropped before it is parsed.
std::optional<long long> ParseNumber(const QString& text) {
    return lmt::ParseWholeNumber(text.trimmed());
}

std::optional<Command> Refused(QString* error, const QString& why) {
    if (error)
        *error = why;
    return std::nullopt;
}

namespace {
using mem::AreaSize;

bool Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

bool ParsePlace(const QStringList& words, Command& c, QString* error) {
    const auto area = ParseNumber(words.value(1));
    // Areas 0 to 2 are accepted, and the address must then lie below that area's size.
    if (!area || *area > 2)
        return Fail(
            error, QStringLiteral(
                       "AREA must be 0 (internal EEPROM), 1 (external EEPROM) or 2 (clock NVRAM)"));
    c.area = uint8_t(*area);
    const auto address = ParseNumber(words.value(2));
    if (!address || *address >= AreaSize(c.area))
        return Fail(error, QStringLiteral("ADDR must lie in area %1 (0 to %2)")
                               .arg(c.area)
                               .arg(AreaSize(c.area) - 1));
    c.address = int32_t(*address);
    return true;
}
} // namespace

std::optional<Command> ParseCommand(const QStringList& words, QString* error) {
    Command c;
    const QString verb = words.value(0);
    if (verb == QLatin1String("status") || verb == QLatin1String("info")) {
        if (words.size() != 1) {
            Fail(error, verb + QStringLiteral(" takes no arguments"));
            return std::nullopt;
        }
        c.kind = verb == QLatin1String("status") ? Command::Kind::Status : Command::Kind::Info;
        return c;
    }
    if (verb == QLatin1String("read")) {
        c.kind = Command::Kind::Read;
        if (words.size() != 4) {
            Fail(error, QStringLiteral("usage: read AREA ADDR COUNT"));
            return std::nullopt;
        }
        if (!ParsePlace(words, c, error))
            return std::nullopt;
        const auto count = ParseNumber(words[3]);
        // The range must end inside the area: in an area of N bytes, address N-4 with count 4
        // passes, while count 5 fails.
        if (!count || *count < 1 || *count > MaxReadCount ||
            c.address + *count > AreaSize(c.area)) {
            Fail(
                error,
                QStringLiteral("COUNT must be 1 to %1 and stay inside the area").arg(MaxReadCount));
            return std::nullopt;
        }
        c.count = int(*count);
        return c;
    }
    if (verb == QLatin1String("write")) {
        c.kind = Command::Kind::Write;
        if (words.size() < 4) {
            Fail(error, QStringLiteral("usage: write AREA ADDR BYTE..."));
            return std::nullopt;
        }
        if (!ParsePlace(words, c, error))
            return std::nullopt;
        // Every byte is parsed before the size check, so a bad byte is reported ahead of a write
        // that is too long.
        for (int i = 3; i < words.size(); ++i) {
            const auto b = ParseNumber(words[i]);
            if (!b || *b > 255) {
                Fail(error,
                     QStringLiteral("'%1' is not a byte (0-255, or hex as 0xFF)").arg(words[i]));
                return std::nullopt;
            }
            c.bytes.append(char(*b));
        }
        if (c.bytes.size() > MaxWriteCount || c.address + c.bytes.size() > AreaSize(c.area)) {
            Fail(error, QStringLiteral("at most %1 bytes, inside the area").arg(MaxWriteCount));
            return std::nullopt;
        }
        return c;
    }
    // The remaining verbs go to the group parsers in this order; an empty word list ends with "no
    // command given".
    if (IsSettingsVerb(verb))
        return ParseSettingsCommand(words, error);
    if (IsClockVerb(verb))
        return ParseClockCommand(words, error);
    if (IsLogVerb(verb))
        return ParseLogCommand(words, error);
    if (IsReportVerb(verb))
        return ParseReportCommand(words, error);
    Fail(error, verb.isEmpty() ? QStringLiteral("no command given")
                               : QStringLiteral("unknown command '%1'").arg(verb));
    return std::nullopt;
}

std::optional<QString> PasswordFromFileText(const QByteArray& bytes, QString* error) {
    // Only the first line counts, and text without a newline is one whole line; a CRLF ending
    // loses its CR, so "secret\r\nmore" gives "secret".
    QByteArray line = bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        Fail(error, QStringLiteral("the password file's first line is empty"));
        return std::nullopt;
    }
    if (line.size() > MaxPasswordLength) {
        Fail(error,
             QStringLiteral("the password is longer than %1 characters").arg(MaxPasswordLength));
        return std::nullopt;
    }
    // Tab counts as a control character; bytes from 0x80 up pass the check and become Latin-1
    // characters.
    for (char c : line)
        if (uint8_t(c) < 0x20 || c == 0x7F) {
            Fail(error, QStringLiteral("the password holds a control character"));
            return std::nullopt;
        }
    return QString::fromLatin1(line);
}

std::optional<QString> ReadPasswordFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error,
             QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // Reading one byte past the limit tells an oversized file apart from one of exactly
    // MaxPasswordFile bytes, without reading the rest of it.
    const QByteArray bytes = file.read(MaxPasswordFile + 1);
    if (bytes.size() > MaxPasswordFile) {
        Fail(
            error,
            QStringLiteral("the password file %1 is over %2 bytes").arg(path).arg(MaxPasswordFile));
        return std::nullopt;
    }
    return PasswordFromFileText(bytes, error);
}

QString HexLine(const QByteArray& bytes) {
    QStringList parts;
    parts.reserve(bytes.size());
    // Bytes 0x0a and 0xff give "0A FF"; an empty array gives an empty string.
    for (char b : bytes)
        parts << QStringLiteral("%1").arg(uint8_t(b), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

} // namespace lmt::client::ctl
