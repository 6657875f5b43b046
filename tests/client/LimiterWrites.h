#pragma once

// What the fake limiter was told to store, as area, address and bytes, in the
// order the writes came.

#include "FakeServer.h"

#include <Commands.h>

#include <QByteArray>
#include <QList>

#include <ostream>

#include <vector>

namespace lmt::test {

struct StoredWrite {
    int area;
    int32_t address;
    QByteArray bytes;
    bool operator==(const StoredWrite&) const = default;
};

inline std::vector<StoredWrite> WritesOf(const QList<LimiterMessage>& messages) {
    std::vector<StoredWrite> writes;
    for (const LimiterMessage& m : messages) {
        if (m.Command() != Cmd::Write)
            continue;
        const int count = m.Data[2], bank = m.Data[3];
        StoredWrite w;
        w.area = bank == Bank::Internal ? 0 : bank == Bank::Nvram ? 2 : 1;
        w.address = (m.Data[4] << 8 | m.Data[5]) + (w.area == 1 ? (bank - 1) * 65536 : 0);
        for (int i = 0; i < count; ++i)
            w.bytes.append(char(m.Data[size_t(6 + i)]));
        writes.push_back(w);
    }
    return writes;
}

// The commands other than reads and writes (81 re-init, ...), in order.
inline std::vector<uint8_t> CommandsOf(const QList<LimiterMessage>& messages) {
    std::vector<uint8_t> commands;
    for (const LimiterMessage& m : messages)
        if (m.Command() != Cmd::Write && m.Command() != Cmd::Read &&
            m.Command() != Cmd::RequestStatus && m.Command() != Cmd::Alive)
            commands.push_back(m.Command());
    return commands;
}

inline void PrintTo(const StoredWrite& w, std::ostream* os) {
    *os << "{area " << w.area << " @0x" << std::hex << w.address << std::dec << " "
        << w.bytes.toHex(' ').toStdString() << "}";
}

} // namespace lmt::test
