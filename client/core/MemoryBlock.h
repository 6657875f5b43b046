#pragma once

#include <QByteArray>

#include <cstdint>

namespace lmt::client {

// A run of bytes at an address of one memory area: what one write request
// carries, or what one read brings back.
struct MemoryBlock {
    uint8_t area = 0;
    int32_t address = 0;
    QByteArray bytes;

    int Count() const { return int(bytes.size()); }
    bool operator==(const MemoryBlock&) const = default;
};

} // namespace lmt::client
