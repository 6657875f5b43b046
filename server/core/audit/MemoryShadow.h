#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace lmt::server {

// A byte of the limiter's or its display unit's memory as the wire names it.
struct MemoryCell {
    bool display = false; // the display unit (9A/9B/9C), else the limiter (87/88/89)
    uint8_t bank = 0;
    uint16_t address = 0;

    quint32 Key() const { return (display ? 1u << 24 : 0u) | (quint32(bank) << 16) | address; }
    static MemoryCell FromKey(quint32 key) {
        return {(key >> 24) != 0, uint8_t(key >> 16), uint16_t(key)};
    }
    MemoryCell Next(int n = 1) const { return {display, bank, uint16_t(address + n)}; }
};

// What the server last saw of the device's settings, from the read answers
// that passed it and the writes it let through: the value a write replaces,
// so the audit can say "96 -> 99". Only the settings are kept (banks 00 and
// the external EEPROM below the event log, the display's memory); the log,
// the samples and the ticking clock are not.
class MemoryShadow {
public:
    static bool Kept(const MemoryCell& cell);

    void Learn(MemoryCell at, const QByteArray& bytes);
    std::optional<uint8_t> Byte(const MemoryCell& cell) const;
    // All count bytes from `at`, or nothing when one of them is not known.
    std::optional<QByteArray> Known(MemoryCell at, int count) const;
    // The count bytes from `at`, each as far as it is known.
    QList<std::optional<uint8_t>> Bytes(MemoryCell at, int count) const;
    void Clear() { bytes_.clear(); }
    bool Empty() const { return bytes_.isEmpty(); }

private:
    QHash<quint32, uint8_t> bytes_;
};

// Bytes as a record's "before" holds them: upper-case hexadecimal pairs,
// "--" for a byte not known ("60--4A"); empty when none is known.
QString PartlyKnownHex(const QList<std::optional<uint8_t>>& bytes);
// The reverse; nothing where the text does not say (not hex, too short).
QList<std::optional<uint8_t>> ParsePartlyKnownHex(const QString& text, int count);

} // namespace lmt::server
