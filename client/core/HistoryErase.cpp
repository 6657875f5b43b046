/*
 * Builds the 0xFF writes for every upload-history record: fields of 5, 3 and 1 bytes at offsets 0,
 * 5 and 8, then offsets 16 to 195.
 */
#include <core/HistoryErase.h>

#include <MemoryMap.h>

namespace lmt::client {

std::vector<MemoryBlock> HistoryEraseWrites() {
    constexpr int32_t IdentityEnd = 196; // one past the last identity byte
    std::vector<MemoryBlock> out;
    const auto erase = [&](int32_t at, int count) {
        out.push_back({mem::Area::External, at, QByteArray(count, char(0xFF))});
    };
    for (int k = 0; k < mem::UploadHistory.count; ++k) {
        const int32_t f = mem::UploadHistory.Record(k).address;
        erase(f, 5);
        erase(f + 5, 3);
        erase(f + 8, 1);
        // The 180 bytes from offset 16 go as 22 eight-byte writes, then 4 bytes at offset 192.
        for (int32_t at = f + 16; at < f + IdentityEnd; at += 8)
            erase(at, std::min(8, int(f + IdentityEnd - at)));
    }
    return out;
}

} // namespace lmt::client
