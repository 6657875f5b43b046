#pragma once

#include <core/MemoryWrite.h>

#include <QByteArrayView>
#include <QString>

#include <array>
#include <vector>

namespace lmt::client {

// The venue or owner the limiter belongs to: name, address, ZIP code, place
// and telephone, 30 single-byte characters each, ended by a 0 byte or the
// field's end.
inline constexpr int OwnerFieldCount = 5;
inline constexpr int OwnerFieldLength = 30;
inline constexpr int OwnerReadBlock = 5; // the owner is read and written 5 bytes at a time
using OwnerFields = std::array<QString, OwnerFieldCount>;

// The five texts from the 150 bytes (erased memory reads as the end of a text).
OwnerFields DecodeOwnerInformation(QByteArrayView bytes);

// The writes that store the five texts: each field as its characters
// followed by 0 bytes, in six writes of 5 bytes from the field's start.
std::vector<MemoryWrite> OwnerInformationWrites(const OwnerFields& fields);

} // namespace lmt::client
