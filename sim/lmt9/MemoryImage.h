#pragma once

#include <lmt9/RealTimeClock.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace lmt::sim {

// The limiter's three memories: internal EEPROM (bank 00, 256 bytes), external
// EEPROM (banks 01-04, 256 KiB, one linear chip with the sample ring in banks
// 02-04) and the clock's NVRAM (bank 05, 256 bytes, the clock registers at 0-7).
class MemoryImage {
public:
    explicit MemoryImage(const Clock& host);

    // A bank, address and count as they come in a read or write request. False
    // (and nothing read or written) when the request lies outside the memory.
    bool Read(uint8_t bank, uint16_t address, int count, uint8_t* out) const;
    bool Write(uint8_t bank, uint16_t address, const uint8_t* data, int count);

    // Direct access for the factory contents, the log and the device logic.
    uint8_t Internal(int address) const { return internal_[size_t(address & 0xFF)]; }
    void SetInternal(int address, uint8_t value) { internal_[size_t(address & 0xFF)] = value; }
    uint8_t External(int linear) const;
    void SetExternal(int linear, uint8_t value);
    void PutExternal(int linear, std::initializer_list<uint8_t> bytes);
    void PutExternal(int linear, const QByteArray& bytes);
    // Text at a field of fixed width, padded with `pad` bytes.
    void PutText(int linear, const QByteArray& text, int width, uint8_t pad);
    uint32_t External24(int linear) const;
    void PutExternal24(int linear, uint32_t value);
    uint32_t Internal24(int address) const;
    void PutInternal24(int address, uint32_t value);
    void FillExternal(int linear, int count, uint8_t value);
    void FillInternal(uint8_t value);

    RealTimeClock& Rtc() { return rtc_; }
    const RealTimeClock& Rtc() const { return rtc_; }

    // The position in the external chip of byte i of a request at bank/address,
    // or -1 when it lies outside. Banks 02-04 wrap inside the sample ring.
    static int ExternalIndex(uint8_t bank, uint16_t address, int i);

private:
    std::vector<uint8_t> internal_;
    std::vector<uint8_t> external_;
    std::vector<uint8_t> nvram_;
    RealTimeClock rtc_;
};

} // namespace lmt::sim
