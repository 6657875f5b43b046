#include "MemoryRoutes.h"

#include <Commands.h>

namespace lmt::client {

MemoryRoute RouteMemoryAnswer(uint8_t bank, uint16_t address, uint8_t count) {
    const uint8_t high = uint8_t(address >> 8);
    const uint8_t low = uint8_t(address & 0xFF);
    const bool ee1 = bank == Bank::External1;
    auto in = [address](int from, int to) { return address >= from && address <= to; };
    if (ee1 && in(0x3000, 0x3095))
        return MemoryRoute::OwnerInformation;
    if (ee1 && in(0x2400, 0x2FB7))
        return MemoryRoute::ServiceNotes;
    if (ee1 && in(0x23E7, 0x23E9))
        return MemoryRoute::SerialNumber;
    if (ee1 && in(0x700, 0x703))
        return MemoryRoute::EventPointers;
    if (ee1 && in(0x704, 0x709))
        return MemoryRoute::SamplePointers;
    if (ee1 && in(0x70A, 0x70B))
        return MemoryRoute::FatPointers;
    if (bank == Bank::Internal && in(1, 3))
        return MemoryRoute::AliveTimePowerCycles;
    if (bank == Bank::Internal && in(32, 34))
        return MemoryRoute::GraduationDate;
    if (ee1 && in(0x2002, 0x260A))
        return MemoryRoute::UploadHistory;
    if (ee1 && address == 0x2000)
        return MemoryRoute::DisplayLanguage;
    if (ee1 && address == 0)
        return MemoryRoute::SettingsFirstBlock;
    if (ee1 && address == 7)
        return MemoryRoute::SettingsSecondBlock;
    if (count == 1 && ee1 && address == 4)
        return MemoryRoute::ServiceOutputLevel;
    if (ee1 && high == 1 && low <= 55)
        return MemoryRoute::TimeSlotTimes;
    if (ee1 && high == 1 && low >= 56 && low <= 83)
        return MemoryRoute::TimeSlotAttenuations;
    if (ee1 && high == 2)
        return MemoryRoute::DaylightSavingTable;
    if (bank == Bank::Nvram && address == 0)
        return MemoryRoute::Clock;
    if (ee1 && (high == 4 || high == 5))
        return MemoryRoute::TableOfContents;
    if (ee1 && high >= 64)
        return MemoryRoute::EventTable;
    if (bank >= 0x02 && bank <= 0x04)
        return MemoryRoute::LevelSamples;
    return MemoryRoute::Illegal;
}

DisplayRoute RouteDisplayAnswer(uint8_t bank, uint16_t address, uint8_t count) {
    if (bank != Bank::Internal || (address >> 8) != 0)
        return DisplayRoute::Dropped;
    if (address == 1 && count == 6)
        return DisplayRoute::AliveTimePowerCycles;
    if (address == 7 && count == 8)
        return DisplayRoute::Settings;
    if (address == 15 && count == 1)
        return DisplayRoute::IntegrationTime;
    return DisplayRoute::Dropped;
}

int MemoryAnswer::Area() const {
    if (bank == Bank::Internal)
        return 0;
    if (bank == Bank::Nvram)
        return 2;
    return 1;
}

int32_t MemoryAnswer::LinearAddress() const {
    if (bank >= Bank::External1 && bank <= Bank::External4)
        return int32_t(bank - 1) * 65536 + address;
    return address;
}

std::optional<MemoryAnswer> MemoryAnswerFromMessage(const LimiterMessage& m) {
    if (m.Length < 5)
        return std::nullopt;
    const uint8_t count = m.Data[2];
    if (5 + int(count) > m.Length)
        return std::nullopt;
    MemoryAnswer a;
    a.command = m.Data[1];
    a.count = count;
    a.bank = m.Data[3];
    a.address = uint16_t(m.Data[4] << 8 | m.Data[5]);
    a.data = QByteArray(reinterpret_cast<const char*>(m.Data.data() + 6), count);
    return a;
}

} // namespace lmt::client
