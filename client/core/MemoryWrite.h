#pragma once

#include <QByteArray>

#include <cstdint>

namespace lmt::client {

// One write request a change is made of: bytes for an area address.
struct MemoryWrite {
    uint8_t area;
    int32_t address;
    QByteArray bytes;
};

} // namespace lmt::client
