#pragma once

#include <core/audit/MemoryShadow.h>

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace lmt::server {

// One thing a write changed, in words: "threshold 96 -> 99 dBA",
// "time slot 2 Saturday 21:00 -3 dB -> 22:00 -6 dB", "clock set to ...".
struct AuditChange {
    QString what;   // "threshold", "time slot 2 Saturday", "bank 01 address 0x4A10"
    QString before; // empty when not known
    QString after;
    QString unit;           // " dBA", " s" ...; after the new value
    bool afterOnly = false; // only the new value means anything (the clock)
    bool unchanged = false; // written again as it was

    QString Text() const;
};

// The bytes one write, or a run of writes, put into the device: for every
// byte the value it had before (when known) and the last value written.
class MemoryDelta {
public:
    struct Cell {
        std::optional<uint8_t> before;
        uint8_t after = 0;
    };

    // data written at `at`; before: the bytes it replaced, as far as known.
    void Write(MemoryCell at, const QByteArray& data, const QList<std::optional<uint8_t>>& before);
    bool Empty() const { return cells_.isEmpty(); }
    const QMap<quint32, Cell>& Cells() const { return cells_; }
    const Cell* Find(const MemoryCell& cell) const;

private:
    QMap<quint32, Cell> cells_;
};

// What the delta changed, named by the limiter's memory map: one change per
// setting, time slot, history field, text ...; bytes no record names show as
// bank, address and bytes. `known` gives the bytes around the writes (a time
// slot's attenuation when only its time was written). Changes that leave a
// known value as it was are left out, unless keepUnchanged.
QList<AuditChange> DescribeWrites(const MemoryDelta& delta, const MemoryShadow& known,
                                  bool keepUnchanged = false);

// A frame other than a memory write, in words: "limiter reset", "settings
// activated (re-init RAM)", "display LED test on" ...; params: the bytes after
// the command byte.
QString DescribeCommand(uint8_t command, const QByteArray& params);

// Bytes as upper-case hexadecimal pairs separated by blanks.
QString HexBytes(const QByteArray& bytes);

} // namespace lmt::server
