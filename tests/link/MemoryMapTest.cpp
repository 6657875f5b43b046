// The memory map against the figures the limiter's documentation gives as first and last
// addresses, and the split of the external EEPROM into the wire's banks.

#include "MemoryMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

using namespace lmt;

namespace {

// Each row gives a span's first and last byte, both counted within the span's own area. That is
// why the internal and clock rows starting at 0 or 7 do not clash with the external settings at 0.
// Record(n) counts from zero, with equal-sized records. The attenuation records are 4 bytes, so
// Record(6) starts at 0x138 + 6 × 4 = 0x150. The daylight-saving records are 8 bytes, so
// Record(31) starts at 0x200 + 31 × 8 = 0x2F8.
TEST(MemoryMap, RecordsEndWhereTheDocumentationSays) {
    const struct {
        const char* name;
        mem::Span span;
        int32_t first;
        int32_t last;
    } rows[] = {
        {"settings", mem::Settings, 0, 9},
        {"slot times", mem::SlotTimes.Whole(), 0x100, 0x137},
        {"slot attenuations", mem::SlotAttenuations.Whole(), 0x138, 0x153},
        {"Saturday's attenuations", mem::SlotAttenuations.Record(6), 0x150, 0x153},
        {"daylight saving", mem::DaylightSaving.Whole(), 0x200, 0x2FF},
        {"last daylight-saving record", mem::DaylightSaving.Record(31), 0x2F8, 0x2FF},
        {"table of contents", mem::TableOfContents.Whole(), 0x400, 0x5FF},
        {"log pointers", mem::LogPointers, 0x700, 0x70B},
        {"last sample pointer", mem::LastSamplePointer, 0x707, 0x709},
        {"day abbreviations", mem::DayAbbreviations.Whole(), 0x1000, 0x100D},
        {"display words", mem::DisplayWords, 0x1018, 0x1057},
        {"fifth history entry", mem::UploadHistory.Record(4), 0x2322, 0x23E9},
        {"serial number", mem::SerialNumber, 0x23E7, 0x23E9},
        {"notes", mem::NoteSlots.Whole(), 0x2400, 0x2FB7},
        {"owner information", mem::OwnerInformation, 0x3000, 0x3095},
        {"owner's telephone", mem::OwnerFields.Record(4), 0x3078, 0x3095},
        {"event table", mem::EventTable.Whole(), 0x4000, 0xFFFF},
        {"sample ring", mem::SampleRing, 0x10000, 0x3FFFF},
        {"graduation date", mem::GraduationDate, 32, 34},
        {"clock area", mem::ClockArea, 0, 7},
        {"display settings", mem::display::Settings, 7, 14},
    };
    for (const auto& r : rows) {
        // address is the first byte and Last() the final byte inclusive, so the ten settings bytes
        // run from 0 to 9.
        EXPECT_EQ(r.span.address, r.first) << r.name;
        EXPECT_EQ(r.span.Last(), r.last) << r.name;
        // End() is one past Last(), so a span may reach the very end of its area but not beyond
        // it; the sample ring's End() of 0x40000 has to fit the external area.
        EXPECT_LE(r.span.End(), mem::AreaSize(r.span.area)) << r.name;
    }
    // The ring runs from 0x10000 to 0x3FFFF, which is 0x30000 = 196608 bytes, and 98304 is half of
    // that.
    EXPECT_EQ(mem::RingSamples, 98304);
    // History records are 200 bytes (0x2322..0x23E9 for record 4), which puts record 0 at 0x2322 −
    // 4 × 200 = 0x2002. 0x20CA is exactly 200 bytes past that start, so it falls in record 1.
    // 0x2001 lies before the table and yields −1.
    EXPECT_EQ(mem::UploadHistory.IndexOf(0x20CA), 1);
    EXPECT_EQ(mem::UploadHistory.IndexOf(0x2001), -1);
}

// The records of the external EEPROM do not overlap, apart from the fifth history entry, whose
// unused tail holds the serial number.
TEST(MemoryMap, ExternalRecordsDoNotOverlap) {
    // The history is trimmed to 4 × 200 + 196 = 996 bytes from 0x2002, ending at 0x23E6. Its End()
    // of 0x23E7 therefore meets the serial number exactly instead of overlapping it.
    std::vector<std::pair<const char*, mem::Span>> spans = {
        {"settings", mem::Settings},
        {"test request", mem::settings::TestRequest},
        {"slot times", mem::SlotTimes.Whole()},
        {"slot attenuations", mem::SlotAttenuations.Whole()},
        {"daylight saving", mem::DaylightSaving.Whole()},
        {"toc", mem::TableOfContents.Whole()},
        {"pointers", mem::LogPointers},
        {"days", mem::DayAbbreviations.Whole()},
        {"label", mem::LevelLabel},
        {"words", mem::DisplayWords},
        {"language", mem::DisplayLanguage},
        {"history", mem::UploadHistory.Whole().Field(0, 4 * 200 + 196)},
        {"serial", mem::SerialNumber},
        {"notes", mem::NoteSlots.Whole()},
        {"owner", mem::OwnerInformation},
        {"events", mem::EventTable.Whole()},
        {"samples", mem::SampleRing},
    };
    // After sorting by start, comparing each span with the next is enough. If every End() is at
    // most the next start, no span can reach any later one either.
    std::sort(spans.begin(), spans.end(),
              [](const auto& a, const auto& b) { return a.second.address < b.second.address; });
    for (size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second.End(), spans[i].second.address)
            << spans[i - 1].first << " / " << spans[i].first;
    // Whole() still covers the full fifth record, so the serial number lies inside the history
    // table even though the trimmed span above stops before it.
    EXPECT_TRUE(mem::UploadHistory.Whole().Contains(mem::SerialNumber));
}

// For the external area the bank is one more than the address bits above 16: 0x12345 gives bank 2,
// high 0x23, low 0x45; 0xFFFF gives bank 1; 0x3FFFF gives bank 4. The internal area is bank 0 and
// the clock is bank 5. An address outside its area, or the unknown area 3, has no wire form.
TEST(MemoryMap, AreaAddressesOnTheWire) {
    const struct {
        uint8_t area;
        int32_t address;
        std::optional<std::array<uint8_t, 3>> wire; // bank, high, low
    } rows[] = {
        {mem::Area::External, 0x12345, std::array<uint8_t, 3>{0x02, 0x23, 0x45}},
        {mem::Area::External, 0x23E7, std::array<uint8_t, 3>{0x01, 0x23, 0xE7}},
        {mem::Area::External, 0xFFFF, std::array<uint8_t, 3>{0x01, 0xFF, 0xFF}},
        {mem::Area::External, 0x10000, std::array<uint8_t, 3>{0x02, 0x00, 0x00}},
        {mem::Area::External, 0x3FFFF, std::array<uint8_t, 3>{0x04, 0xFF, 0xFF}},
        {mem::Area::External, 0x40000, std::nullopt},
        {mem::Area::External, -1, std::nullopt},
        {mem::Area::Internal, 32, std::array<uint8_t, 3>{0x00, 0x00, 0x20}},
        {mem::Area::Internal, 256, std::nullopt},
        {mem::Area::Clock, 0, std::array<uint8_t, 3>{0x05, 0x00, 0x00}},
        {mem::Area::Clock, 255, std::array<uint8_t, 3>{0x05, 0x00, 0xFF}},
        {3, 0, std::nullopt},
    };
    for (const auto& r : rows) {
        // Every accepted address must come back unchanged through FromWire. FromWire rebuilds the
        // 16-bit address from high and low and picks the area from the bank.
        const auto wire = mem::ToWire(r.area, r.address);
        ASSERT_EQ(wire.has_value(), r.wire.has_value()) << int(r.area) << " " << r.address;
        if (!wire)
            continue;
        EXPECT_EQ(wire->bank, (*r.wire)[0]) << r.address;
        EXPECT_EQ(wire->high, (*r.wire)[1]) << r.address;
        EXPECT_EQ(wire->low, (*r.wire)[2]) << r.address;
        const mem::AreaAddress back =
            mem::FromWire(wire->bank, uint16_t(wire->high << 8 | wire->low));
        EXPECT_EQ(back.area, r.area) << r.address;
        EXPECT_EQ(back.address, r.address);
    }
    // Answers from a bank the limiter does not have keep their 16-bit address.
    EXPECT_EQ(mem::FromWire(0x07, 0x1234).address, 0x1234);
}

} // namespace
