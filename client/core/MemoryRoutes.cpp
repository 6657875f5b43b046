/*
 * Decides which part of the client a memory answer belongs to, and takes a raw limiter message
 * apart into such an answer. RouteMemoryAnswer tests its rows in a fixed order and returns the
 * first match, so overlapping ranges are settled by position. RouteDisplayAnswer accepts only
 * exact address-and-count matches. MemoryAnswerFromMessage checks the length before reading any
 * field, and an answer's Area and LinearAddress turn its bank and in-bank address back into the
 * area address the requester used.
 */
#include "MemoryRoutes.h"

#include <Commands.h>
#include <MemoryMap.h>

namespace lmt::client {

namespace {
constexpr int32_t kUploadHistoryRouteLast = 0x260A;
} // namespace

// The checks use only the in-bank address, so each row also requires its bank; an answer at bank
// 01, 0x2400 goes to ServiceNotes although it also lies in the UploadHistory range.
MemoryRoute RouteMemoryAnswer(uint8_t bank, uint16_t address, uint8_t count) {
    // Bank 01 is the first 64 KiB of the external EEPROM, where all but the samples lie; there
    // the bank address is the area address.
    const bool ee1 = bank == Bank::External1;
    const bool internal = bank == Bank::Internal;
    auto in = [address](const mem::Span& s) { return s.Contains(address); };
    auto at = [address](const mem::Span& s) { return address == s.address; };
    if (ee1 && in(mem::OwnerInformation))
        return MemoryRoute::OwnerInformation;
    if (ee1 && in(mem::NoteSlots.Whole()))
        return MemoryRoute::ServiceNotes;
    if (ee1 && in(mem::SerialNumber))
        return MemoryRoute::SerialNumber;
    if (ee1 && in(mem::EventPointers))
        return MemoryRoute::EventPointers;
    if (ee1 && in(mem::SamplePointers))
        return MemoryRoute::SamplePointers;
    if (ee1 && in(mem::FatPointers))
        return MemoryRoute::FatPointers;
    if (internal && in(mem::AliveTime))
        return MemoryRoute::AliveTimePowerCycles;
    if (internal && in(mem::GraduationDate))
        return MemoryRoute::GraduationDate;
    // The history's route reaches past its five entries, into the notes; the rows above take
    // the serial number and the notes first.
    if (ee1 && address >= mem::UploadHistory.address && address <= kUploadHistoryRouteLast)
        return MemoryRoute::UploadHistory;
    if (ee1 && at(mem::DisplayLanguage))
        return MemoryRoute::DisplayLanguage;
    if (ee1 && at(mem::settings::FirstBlock))
        return MemoryRoute::SettingsFirstBlock;
    if (ee1 && at(mem::settings::SecondBlock))
        return MemoryRoute::SettingsSecondBlock;
    // Address 4 counts as the output level only when a single byte was read; a longer read there
    // falls through to the rows below.
    if (count == 1 && ee1 && at(mem::settings::OutputLevel))
        return MemoryRoute::ServiceOutputLevel;
    if (ee1 && in(mem::SlotTimes.Whole()))
        return MemoryRoute::TimeSlotTimes;
    if (ee1 && in(mem::SlotAttenuations.Whole()))
        return MemoryRoute::TimeSlotAttenuations;
    if (ee1 && in(mem::DaylightSaving.Whole()))
        return MemoryRoute::DaylightSavingTable;
    if (bank == Bank::Nvram && at(mem::ClockRegisters))
        return MemoryRoute::Clock;
    if (ee1 && in(mem::TableOfContents.Whole()))
        return MemoryRoute::TableOfContents;
    if (ee1 && in(mem::EventTable.Whole()))
        return MemoryRoute::EventTable;
    // Every bank above the first external one, up to the fourth, carries samples whatever the
    // address.
    if (bank > Bank::External1 && bank <= Bank::External4)
        return MemoryRoute::LevelSamples;
    return MemoryRoute::Illegal;
}

DisplayRoute RouteDisplayAnswer(uint8_t bank, uint16_t address, uint8_t count) {
    // Any bank but the internal one, or any address above 0xFF, is dropped without further tests.
    if (bank != Bank::Internal || (address >> 8) != 0)
        return DisplayRoute::Dropped;
    auto is = [&](const mem::Span& s) { return address == s.address && count == s.size; };
    if (is(mem::display::AliveTimeAndPowerCycles))
        return DisplayRoute::AliveTimePowerCycles;
    if (is(mem::display::Settings))
        return DisplayRoute::Settings;
    if (is(mem::display::IntegrationTime))
        return DisplayRoute::IntegrationTime;
    return DisplayRoute::Dropped;
}

int MemoryAnswer::Area() const {
    return mem::FromWire(bank, address).area;
}

int32_t MemoryAnswer::LinearAddress() const {
    return mem::FromWire(bank, address).address;
}

std::optional<MemoryAnswer> MemoryAnswerFromMessage(const LimiterMessage& m) {
    // Layout: byte 1 the command, 2 the count, 3 the bank, 4 and 5 the address high byte first, 6
    // on the bytes read. A count of 4 needs a Length of at least 9.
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
