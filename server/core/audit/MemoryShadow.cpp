/*
 * Keeps the last seen value of each settings byte in a hash keyed by MemoryCell::Key, filled by
 * Learn. Bytes are read back singly, all-or-nothing, or each as far as known. PartlyKnownHex and
 * ParsePartlyKnownHex turn the byte-by-byte form into the "before" text of audit records and back.
 */
#include <core/audit/MemoryShadow.h>

#include "Commands.h"
#include "MemoryMap.h"

#include <cctype>

namespace lmt::server {

// Display memory is kept only in the internal bank. Limiter memory is kept in the internal bank,
// or in External1 below the event table's address.
bool MemoryShadow::Kept(const MemoryCell& cell) {
    if (cell.display)
        return cell.bank == Bank::Internal;
    if (cell.bank == Bank::Internal)
        return true;
    return cell.bank == Bank::External1 && cell.address < mem::EventTable.address;
}

// Bytes outside Kept are dropped, but the address still moves past them. Next wraps the 16-bit
// address within the same bank.
void MemoryShadow::Learn(MemoryCell at, const QByteArray& bytes) {
    for (const char b : bytes) {
        if (Kept(at))
            bytes_.insert(at.Key(), uint8_t(b));
        at = at.Next();
    }
}

std::optional<uint8_t> MemoryShadow::Byte(const MemoryCell& cell) const {
    const auto it = bytes_.constFind(cell.Key());
    if (it == bytes_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QByteArray> MemoryShadow::Known(MemoryCell at, int count) const {
    QByteArray out;
    for (int i = 0; i < count; ++i, at = at.Next()) {
        const auto b = Byte(at);
        if (!b)
            return std::nullopt;
        out += char(*b);
    }
    return out;
}

QList<std::optional<uint8_t>> MemoryShadow::Bytes(MemoryCell at, int count) const {
    QList<std::optional<uint8_t>> out;
    for (int i = 0; i < count; ++i, at = at.Next())
        out << Byte(at);
    return out;
}

// Example: {0x60, none, 0x4A} gives "60--4A". A list with no known byte, or an empty list, gives
// an empty string.
QString PartlyKnownHex(const QList<std::optional<uint8_t>>& bytes) {
    QString out;
    bool any = false;
    for (const auto& b : bytes) {
        any = any || b.has_value();
        out += b ? QString::number(*b, 16).toUpper().rightJustified(2, QLatin1Char('0'))
                 : QStringLiteral("--");
    }
    return any ? out : QString();
}

// Example: "60--4A" with count 4 gives 60, none, 4A, none, since the fourth pair is missing.
QList<std::optional<uint8_t>> ParsePartlyKnownHex(const QString& text, int count) {
    QList<std::optional<uint8_t>> out;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const uint value = text.mid(2 * i, 2).toUInt(&ok, 16);
        // Two hexadecimal digits only: toUInt also takes a sign or a blank.
        const bool digits = ok && text.size() >= 2 * i + 2 && isxdigit(text[2 * i].unicode()) &&
                            isxdigit(text[2 * i + 1].unicode());
        out << (digits ? std::optional<uint8_t>(uint8_t(value)) : std::nullopt);
    }
    return out;
}

} // namespace lmt::server
