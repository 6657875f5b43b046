/*
 * Converts between the owner information's 150 stored bytes and its five texts, and splits the
 * texts into the five-byte writes it is stored with.
 */
#include <core/OwnerInformation.h>

#include <core/LimiterText.h>

#include <MemoryMap.h>

namespace lmt::client {

OwnerFields DecodeOwnerInformation(QByteArrayView bytes) {
    OwnerFields fields;
    for (int i = 0; i < OwnerFieldCount; ++i) {
        const qsizetype at = qsizetype(i) * OwnerFieldLength;
        // A field cut short by a truncated buffer stays an empty string.
        if (at + OwnerFieldLength <= bytes.size())
            fields[size_t(i)] = LimiterFieldText(bytes.sliced(at, OwnerFieldLength));
    }
    return fields;
}

std::vector<MemoryBlock> OwnerInformationWrites(const OwnerFields& fields) {
    std::vector<MemoryBlock> writes;
    for (int i = 0; i < OwnerFieldCount; ++i) {
        const mem::Span field = mem::OwnerFields.Record(i);
        // Padded with 0 bytes to the full 30, so each field yields six writes.
        const QByteArray bytes = LimiterFieldBytes(fields[size_t(i)], OwnerFieldLength, '\0');
        for (int offset = 0; offset < OwnerFieldLength; offset += OwnerReadBlock)
            writes.push_back(
                {field.area, field.address + offset, bytes.mid(offset, OwnerReadBlock)});
    }
    return writes;
}

} // namespace lmt::client
