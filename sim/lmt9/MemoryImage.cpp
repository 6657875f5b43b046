/*
 * Holds the limiter's three memories as byte vectors and serves two kinds of access. Read and
 * Write take a bank, address and count as a request carries them, and refuse anything outside. The
 * direct helpers take linear addresses and wrap instead of failing. Bank-addressed external access
 * goes through ExternalIndex, so banks 02-04 wrap inside the sample ring; the NVRAM's first eight
 * bytes are never stored here but are read from and written to the clock chip.
 */
#include "MemoryImage.h"

#include "Commands.h"
#include <lmt9/MemoryLayout.h>

namespace lmt::sim {

// The EEPROMs start erased (FF) and the NVRAM starts zeroed.
MemoryImage::MemoryImage(const Clock& host)
    : internal_(layout::InternalSize, 0xFF), external_(layout::ExternalSize, 0xFF),
      nvram_(layout::NvramSize, 0x00), rtc_(host) {}

int MemoryImage::ExternalIndex(uint8_t bank, uint16_t address, int i) {
    if (bank < Bank::External1 || bank > Bank::External4)
        return -1;
    // Byte i of the request is counted from the bank's base, so a run of bytes can cross into the
    // next bank.
    const int linear = (bank - 1) * layout::BankSize + address + i;
    if (linear < layout::SampleRing)
        return linear; // bank 01 runs on into bank 02 like the chip does
    const int ringBytes = layout::ExternalSize - layout::SampleRing;
    // Example: bank 04, address FFFF, i = 1 gives linear 40000; (40000 - 10000) mod 30000 = 0, so
    // the byte lands at 10000, the start of bank 02.
    return layout::SampleRing + (linear - layout::SampleRing) % ringBytes;
}

bool MemoryImage::Read(uint8_t bank, uint16_t address, int count, uint8_t* out) const {
    if (count < 1)
        return false;
    if (bank == Bank::Internal || bank == Bank::Nvram) {
        // Internal and NVRAM requests must fit inside 256 bytes; unlike external requests they
        // never wrap.
        if (address + count > 256)
            return false;
        if (bank == Bank::Internal) {
            for (int i = 0; i < count; ++i)
                out[i] = internal_[size_t(address + i)];
            return true;
        }
        const auto regs = rtc_.Registers();
        for (int i = 0; i < count; ++i) {
            const int a = address + i;
            // The clock registers come live from the RTC, so nvram_ below index 8 is never read or
            // written.
            out[i] = a < int(regs.size()) ? regs[size_t(a)] : nvram_[size_t(a)];
        }
        return true;
    }
    // Only byte 0 is checked: once the bank is valid, every later index wraps inside the ring and
    // stays in range.
    if (ExternalIndex(bank, address, 0) < 0)
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = external_[size_t(ExternalIndex(bank, address, i))];
    return true;
}

bool MemoryImage::Write(uint8_t bank, uint16_t address, const uint8_t* data, int count) {
    if (count < 1)
        return false;
    if (bank == Bank::Internal || bank == Bank::Nvram) {
        if (address + count > 256)
            return false;
        if (bank == Bank::Internal) {
            for (int i = 0; i < count; ++i)
                internal_[size_t(address + i)] = data[i];
            return true;
        }
        // The RTC ignores registers from 8 up, so a write spanning 5..10 sets clock registers 5-7
        // and stores bytes 8-10 here.
        if (address < 8)
            rtc_.WriteRegisters(address, data, count);
        for (int i = 0; i < count; ++i)
            if (address + i >= 8)
                nvram_[size_t(address + i)] = data[i];
        return true;
    }
    if (ExternalIndex(bank, address, 0) < 0)
        return false;
    for (int i = 0; i < count; ++i)
        external_[size_t(ExternalIndex(bank, address, i))] = data[i];
    return true;
}

uint8_t MemoryImage::External(int linear) const {
    // Wraps over the whole chip (modulo 40000), not inside the sample ring as bank requests do.
    return external_[size_t(linear) % external_.size()];
}

void MemoryImage::SetExternal(int linear, uint8_t value) {
    external_[size_t(linear) % external_.size()] = value;
}

void MemoryImage::PutExternal(int linear, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
        SetExternal(linear++, b);
}

void MemoryImage::PutExternal(int linear, const QByteArray& bytes) {
    for (char c : bytes)
        SetExternal(linear++, uint8_t(c));
}

// Exactly width bytes are written, so longer text is cut and shorter text is padded.
void MemoryImage::PutText(int linear, const QByteArray& text, int width, uint8_t pad) {
    for (int i = 0; i < width; ++i)
        SetExternal(linear + i, i < text.size() ? uint8_t(text[i]) : pad);
}

// Three bytes, high byte first, the same order PutExternal24 writes.
uint32_t MemoryImage::External24(int linear) const {
    return uint32_t(External(linear)) << 16 | uint32_t(External(linear + 1)) << 8 |
           External(linear + 2);
}

void MemoryImage::PutExternal24(int linear, uint32_t value) {
    PutExternal(linear, {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

uint32_t MemoryImage::Internal24(int address) const {
    return uint32_t(Internal(address)) << 16 | uint32_t(Internal(address + 1)) << 8 |
           Internal(address + 2);
}

// SetInternal masks the address, so a value put at 254 or 255 wraps its last bytes to addresses 0
// and 1.
void MemoryImage::PutInternal24(int address, uint32_t value) {
    SetInternal(address, uint8_t(value >> 16));
    SetInternal(address + 1, uint8_t(value >> 8));
    SetInternal(address + 2, uint8_t(value));
}

void MemoryImage::FillExternal(int linear, int count, uint8_t value) {
    for (int i = 0; i < count; ++i)
        SetExternal(linear + i, value);
}

void MemoryImage::FillInternal(uint8_t value) {
    std::fill(internal_.begin(), internal_.end(), value);
}

} // namespace lmt::sim
