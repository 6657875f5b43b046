/*
 * Decodes the log pointers and derives from them which EEPROM holds the last sample and how many
 * days the log holds.
 */
#include <core/MemoryUsage.h>

#include <MemoryMap.h>

namespace lmt::client {

namespace {
// Big-endian: bytes 01 02 03 with n 3 give 0x010203.
uint32_t Be(const QByteArray& b, int at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}
} // namespace

// Only an answer starting exactly at one of the three pointer spans and at least as long fills
// fields; the other fields of p keep their values.
bool TakePointers(MemoryPointers& p, int32_t address, const QByteArray& b) {
    if (address == mem::EventPointers.address && b.size() >= mem::EventPointers.size) {
        p.eventStart = uint16_t(Be(b, 0, 2));
        p.eventEnd = uint16_t(Be(b, 2, 2));
        return true;
    }
    if (address == mem::SamplePointers.address && b.size() >= mem::SamplePointers.size) {
        p.firstSample = Be(b, 0, 3);
        p.lastSample = Be(b, 3, 3);
        return true;
    }
    if (address == mem::FatPointers.address && b.size() >= mem::FatPointers.size) {
        p.firstFat = uint8_t(b[0]);
        p.lastFat = uint8_t(b[1]);
        return true;
    }
    return false;
}

std::optional<int> EepromInUse(uint32_t lastSample) {
    // Each sample takes two bytes of the ring that starts in the second EEPROM.
    const uint64_t a = 2ull * lastSample + 0x10000;
    if (a < 0x1FFFF)
        return 2;
    if (a < 0x2FFFF)
        return 3;
    if (a < 0x3FFFF)
        return 4;
    return std::nullopt;
}

int DaysInMemory(uint8_t firstFat, uint8_t lastFat, bool recordAtFirstHasDate) {
    if (firstFat < lastFat)
        return lastFat - firstFat;
    if (firstFat == lastFat)
        return recordAtFirstHasDate ? 64 : 0;
    // The ring wraps after 64 days: first 60 and last 4 give 4 - 60 + 64 = 8.
    return lastFat - firstFat + 64;
}

bool TocRecordHasDate(const QByteArray& r) {
    return r.size() >= 3 && uint8_t(r[1]) != 0 && uint8_t(r[2]) != 0 && uint8_t(r[1]) != 255 &&
           uint8_t(r[2]) != 255;
}

} // namespace lmt::client
