// The configuration core without a connection: the settings block and its
// texts, the time slots and their rules, and the 317-byte settings file.

#include "SettingsSample.h"

#include <core/SettingsFile.h>
#include <core/SettingsFileCheck.h>
#include <core/SystemSettings.h>
#include <core/TimeSlots.h>

#include <support/QtPrinters.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

// --- Settings block --------------------------------------------------------------------

TEST(SystemSettings, EveryFieldShowsItsUnit) {
    using F = SettingField;
    // OutputLevel, MicCorrection and MaxAttenuation use half-dB steps around 192 (228 gives (228 -
    // 192) / 2 = 18.0 dB). The time fields count half seconds (3 gives 1.5 s). Threshold and
    // sanction duration are shown as stored.
    const struct {
        F field;
        uint8_t value;
        const char* text;
    } rows[] = {
        {F::Threshold, 100, "100 dBA"},      {F::Threshold, 70, "70 dBA"},
        {F::OutputLevel, 192, "0.0 dB"},     {F::OutputLevel, 191, "-0.5 dB"},
        {F::OutputLevel, 92, "-50.0 dB"},    {F::OutputLevel, 228, "18.0 dB"},
        {F::OutputLevel, 185, "-3.5 dB"},    {F::MicCorrection, 193, "0.5 dB"},
        {F::MicCorrection, 112, "-40.0 dB"}, {F::MaxAttenuation, 132, "-30.0 dB"},
        {F::SanctionDuration, 30, "30 s"},   {F::SanctionDuration, 180, "180 s"},
        {F::TimeBeforeSanction, 3, "1.5 s"}, {F::TimeBeforeSanction, 240, "120.0 s"},
        {F::TimeBeforeSanction, 2, "1.0 s"}, {F::PowerUpMute, 61, "30.5 s"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SettingValueText(r.field, r.value), QString::fromLatin1(r.text))
            << int(r.field) << " " << int(r.value);
}

TEST(SystemSettings, OnlyMarker74IsValid) {
    // Only 74 gives "Yes"; every other marker value, including 0 and 255, gives "No".
    for (auto [marker, text] : {std::pair{74, "Yes"}, {64, "No"}, {0, "No"}, {255, "No"}})
        EXPECT_EQ(ConfigValidText(uint8_t(marker), English), QString::fromLatin1(text)) << marker;
    EXPECT_EQ(ConfigValidText(74, Dutch), QStringLiteral("Ja"));
    EXPECT_EQ(ConfigValidText(64, French), QStringLiteral("Non"));
}

TEST(SystemSettings, BlocksInAndWritesOut) {
    SystemSettings s;
    // Six bytes from address 0: threshold 0x64, microphone correction 0xC0, status 0xFF at 2,
    // marker 0x4A (74) at 3, output level 0xB9 and maximum attenuation 0x84.
    s.TakeFirstBlock(QByteArray::fromHex("64C0FF4AB984"));
    // Three bytes from address 7, so time before sanction (3) comes from address 8.
    s.TakeSecondBlock(QByteArray::fromHex("1E030A"));
    EXPECT_EQ(s[SettingField::Threshold], 100);
    EXPECT_EQ(s[SettingField::MicCorrection], 0xC0);
    EXPECT_EQ(s.configMarker, 74);
    EXPECT_EQ(s[SettingField::OutputLevel], 0xB9);
    EXPECT_EQ(s[SettingField::MaxAttenuation], 0x84);
    EXPECT_EQ(s[SettingField::TimeBeforeSanction], 3);
    // The byte for address 6 comes out as 00 here, where loading a file writes FF there.
    const auto writes = SettingsWrites(s, 0);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], (MemoryBlock{1, 0, QByteArray::fromHex("64C0")}));
    // The status byte at address 2 and the marker at 3 are not part of it.
    EXPECT_EQ(writes[1], (MemoryBlock{1, 4, QByteArray::fromHex("B984001E030A")}));
}

// --- Time slots ------------------------------------------------------------------------

TEST(TimeSlots, ADayIsValidOnlyWithRealTimesInOrder) {
    const struct {
        std::array<const char*, 3> times;
        DayCheck check;
    } rows[] = {
        {{"08:00", "12:00", "23:59"}, DayCheck::Valid},
        {{"00:00", "00:01", "00:02"}, DayCheck::Valid},
        {{"08:00", "08:00", "12:00"}, DayCheck::Invalid}, // not strictly increasing
        {{"08:00", "12:00", "12:00"}, DayCheck::Invalid},
        {{"12:00", "08:00", "23:00"}, DayCheck::Invalid},
        {{"08:00", "23:00", "12:00"}, DayCheck::Invalid},
        {{"08:00", "12:00", "24:00"}, DayCheck::Invalid},
        {{"08:00", "12:60", "13:00"}, DayCheck::Invalid},
        {{"8-:00", "12:00", "13:00"}, DayCheck::NotANumber},
        {{"08:00", "1a:00", "13:00"}, DayCheck::NotANumber},
        {{"08:00", "12:00", "13:"}, DayCheck::NotANumber},
        {{"08:00", "12:00", "--:--"}, DayCheck::NotANumber},
    };
    for (const auto& r : rows) {
        // Every row gets the same attenuations, 6, 0 and 10, so only the times decide the result.
        const ParsedDay d =
            ParseDay({QString::fromLatin1(r.times[0]), QString::fromLatin1(r.times[1]),
                      QString::fromLatin1(r.times[2])},
                     {6, 0, 10});
        EXPECT_EQ(d.check, r.check) << r.times[0] << " " << r.times[1] << " " << r.times[2];
    }
    const ParsedDay ok = ParseDay({"08:00", "12:30", "23:59"}, {6, 0, 10});
    // A day record is hour, minute and attenuation for each of the three slots.
    EXPECT_EQ(ok.record.bytes, (std::array<uint8_t, 9>{8, 0, 6, 12, 30, 0, 23, 59, 10}));
}

TEST(TimeSlots, AttenuationTextFitsTheMask) {
    // The text is always five characters: one-digit values get a space after the minus sign.
    for (auto [att, text] : {std::pair{0, "- 0dB"}, {9, "- 9dB"}, {10, "-10dB"}, {30, "-30dB"}})
        EXPECT_EQ(AttenuationText(uint8_t(att)), QString::fromLatin1(text));
    EXPECT_EQ(SlotTimeText(8, 5), QStringLiteral("08:05"));
    EXPECT_EQ(SlotTimeText(23, 59), QStringLiteral("23:59"));
}

TEST(TimeSlots, MidnightAttenuationIsSlotThreeOfTheDayBefore) {
    // Days are indexed from 0 for Sunday, so Sunday's midnight value wraps around to Saturday,
    // index 6.
    Week week{};
    for (int d = 0; d < 7; ++d)
        week[size_t(d)].SetAttenuation(2, uint8_t(20 + d)); // Sunday 20 .. Saturday 26
    EXPECT_EQ(MidnightAttenuation(week, 0), 26);            // Sunday: Saturday's slot 3
    EXPECT_EQ(MidnightAttenuation(week, 1), 20);            // Monday: Sunday's slot 3
    EXPECT_EQ(MidnightAttenuation(week, 6), 25);
}

TEST(TimeSlots, AnswersLandOnTheirLimiterDay) {
    Week week{};
    // Times sit at 0x100 + 8 * day, so 0x108 is Monday. Each pair is hour and minute and fills
    // bytes 0-1, 3-4 and 6-7 of the record.
    TakeSlotTimes(week, 0x108, QByteArray::fromHex("08001300173B"));  // day 2: Monday
    // Attenuations sit at 0x138 + 4 * day, so 0x150 = 0x138 + 24 is Saturday.
    TakeSlotAttenuations(week, 0x150, QByteArray::fromHex("01020A")); // day 7: Saturday
    // 0x0F8 lies before Sunday's 0x100, so it matches no day.
    TakeSlotTimes(week, 0x0F8, QByteArray::fromHex("010203040506"));  // outside: ignored
    EXPECT_EQ(week[1].bytes, (std::array<uint8_t, 9>{8, 0, 0, 19, 0, 0, 23, 59, 0}));
    EXPECT_EQ(week[6].bytes, (std::array<uint8_t, 9>{0, 0, 1, 0, 0, 2, 0, 0, 10}));
    EXPECT_EQ(week[0], DayRecord{});
}

TEST(TimeSlots, TheDialogWritesTheWholeWeekWithZeroTails) {
    Week week{};
    week[3] = {{8, 0, 6, 19, 0, 0, 23, 30, 10}};
    const auto writes = TimeSlotWrites(week);
    // Seven time blocks, then seven attenuation blocks.
    ASSERT_EQ(writes.size(), 14u);
    // Wednesday's times at 0x118 pad the six time bytes with two zeros, making 8. fromHex skips
    // the space, so this is 08 00 13 00 17 1E 00 00.
    EXPECT_EQ(writes[3], (MemoryBlock{1, 0x118, QByteArray::fromHex("0800130017 1E0000")}));
    // Wednesday's attenuations at 0x144 gain one zero byte, making 4.
    EXPECT_EQ(writes[7 + 3], (MemoryBlock{1, 0x144, QByteArray::fromHex("06000A00")}));
    EXPECT_EQ(writes[0].address, 0x100);
    EXPECT_EQ(writes[13].address, 0x150);
}

// --- Settings file ---------------------------------------------------------------------

SettingsFile SampleFile() {
    return lmt::test::SampleSettingsFile();
}
QByteArray SampleBytes() {
    return lmt::test::SampleSettingsBytes();
}

TEST(SettingsFile, GoldenBytes) {
    const QByteArray bytes = SampleFile().ToBytes();
    EXPECT_EQ(bytes.size(), 317);
    EXPECT_EQ(bytes.toHex(' '), SampleBytes().toHex(' '));
    EXPECT_EQ(ParseSettingsFile(bytes), SampleFile());
}

TEST(SettingsFile, OnlyAWholeFileWithItsHeaderIsTaken) {
    const QByteArray good = SampleBytes();
    QByteArray damaged = good;
    // Index 19 is the last character of the 20-byte header.
    damaged[19] = '1';
    const struct {
        const char* name;
        QByteArray bytes;
        SettingsFileDefect defect;
    } rows[] = {
        {"damaged header", damaged, SettingsFileDefect::DamagedHeader},
        {"empty", QByteArray(), SettingsFileDefect::DamagedHeader},
        {"header only", good.left(20), SettingsFileDefect::WrongSize},
        {"one byte short", good.left(316), SettingsFileDefect::WrongSize},
        {"one byte long", good + 'x', SettingsFileDefect::WrongSize},
    };
    for (const auto& r : rows) {
        SettingsFileDefect defect = SettingsFileDefect::None;
        EXPECT_FALSE(ParseSettingsFile(r.bytes, &defect).has_value()) << r.name;
        EXPECT_EQ(defect, r.defect) << r.name;
    }
}

TEST(SettingsFile, SavedAtomicallyAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LMTSettings.lmt"));
    QString error;
    ASSERT_TRUE(WriteSettingsFile(path, SampleFile(), &error)) << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), SampleBytes());
    const SettingsFileRead read = ReadSettingsFile(path);
    EXPECT_EQ(read.status, SettingsFileRead::Status::Ok);
    EXPECT_EQ(read.file, SampleFile());
    EXPECT_EQ(ReadSettingsFile(dir.filePath(QStringLiteral("none.lmt"))).status,
              SettingsFileRead::Status::CannotOpen);
    // A folder where the file should go: nothing is written, the reason is told.
    EXPECT_FALSE(WriteSettingsFile(dir.path(), SampleFile(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SettingsFile, LoadingWritesHoursTwoAndThreeAndAddressSixAs255) {
    const auto writes = SettingsFileWrites(SampleFile());
    // Two settings blocks, times and attenuations for each of 7 days, one block per
    // daylight-saving record, and the graduation date.
    ASSERT_EQ(writes.size(), 2u + 14u + 32u + 1u);
    for (const MemoryBlock& w : writes)
        EXPECT_LE(w.Count(), 8) << w.address;
    EXPECT_EQ(writes[0], (MemoryBlock{1, 0, QByteArray::fromHex("64C0")}));
    EXPECT_EQ(writes[1], (MemoryBlock{1, 4, QByteArray::fromHex("B984FF1E140A")}));
    // Each day: its times, then its attenuations.
    EXPECT_EQ(writes[2], (MemoryBlock{1, 0x100, QByteArray::fromHex("080013001700")}));
    EXPECT_EQ(writes[3], (MemoryBlock{1, 0x138, QByteArray::fromHex("06000A")}));
    EXPECT_EQ(writes[15], (MemoryBlock{1, 0x150, QByteArray::fromHex("06000A")}));
    // The file says 01:00 and 04:00; the limiter gets 2 and 3, and the year twice.
    EXPECT_EQ(writes[16], (MemoryBlock{1, 0x200, QByteArray::fromHex("19031E02190A1A03")}));
    EXPECT_EQ(writes[17], (MemoryBlock{1, 0x208, QByteArray::fromHex("0000000200000003")}));
    EXPECT_EQ(writes[47], (MemoryBlock{1, 0x2F8, QByteArray::fromHex("38031A02380A1D03")}));
    // The graduation date goes to area 0, address 32.
    EXPECT_EQ(writes[48], (MemoryBlock{0, 32, QByteArray::fromHex("1A061E")}));
}

TEST(SettingsFile, ReadsFillTheFileAndSkipImplausibleRecords) {
    const auto reads = SettingsFileReads();
    // The first read is the graduation date in area 0; the other 48 cover area 1.
    ASSERT_EQ(reads.size(), 49u);
    EXPECT_EQ(reads[0].area, 0);
    EXPECT_EQ(reads[0].address, 32);
    SettingsFile f;
    EXPECT_TRUE(TakeSettingsFileAnswer(f, 1, 0, QByteArray::fromHex("64C0FF4AB984")));
    EXPECT_TRUE(TakeSettingsFileAnswer(f, 1, 7, QByteArray::fromHex("1E140A")));
    EXPECT_TRUE(TakeSettingsFileAnswer(f, 1, 0x200, QByteArray::fromHex("19031E02190A1A03")));
    EXPECT_TRUE(TakeSettingsFileAnswer(f, 1, 0x208, QByteArray::fromHex("1A0D1D021A0A1903")));
    // An erased record of 0xFF bytes is taken as an answer but leaves the record empty.
    EXPECT_TRUE(TakeSettingsFileAnswer(f, 1, 0x210, QByteArray::fromHex("FFFFFFFFFFFFFFFF")));
    EXPECT_TRUE(TakeSettingsFileAnswer(f, 0, 32, QByteArray::fromHex("1A061E")));
    // An address that no read covers is refused.
    EXPECT_FALSE(TakeSettingsFileAnswer(f, 1, 0x3000, QByteArray("abcde")));
    // The file order is threshold, output level, microphone correction, maximum attenuation, time
    // before sanction, sanction duration, power-up mute. So 0x14 from address 8 lands fifth and
    // 0x1E from address 7 lands sixth.
    EXPECT_EQ(f.settings, (std::array<uint8_t, 7>{100, 0xB9, 0xC0, 0x84, 20, 30, 10}));
    EXPECT_EQ(f.daylightSaving[0], (FileDaylightSaving{25, 3, 30, 2, 10, 26, 3}));
    // The record at 0x208 has 0x0D as a month, so it is left empty.
    EXPECT_EQ(f.daylightSaving[1], FileDaylightSaving{}); // month 13
    EXPECT_EQ(f.daylightSaving[2], FileDaylightSaving{}); // erased
    EXPECT_EQ(f.graduation, (std::array<uint8_t, 3>{26, 6, 30}));
}

TEST(SettingsFile, BlocksAreNamedForTheUser) {
    EXPECT_EQ(BlockName({1, 0x108, QByteArray(6, 0)}, English),
              QStringLiteral("time-slot times, Monday (address 0x108)"));
    EXPECT_EQ(BlockName({1, 0x150, QByteArray(3, 0)}, Dutch),
              QStringLiteral("demping van de tijdsloten, Zaterdag (adres 0x150)"));
    EXPECT_EQ(BlockName({1, 0x218, QByteArray(8, 0)}, English),
              QStringLiteral("daylight-saving record 4 (address 0x218)"));
    EXPECT_EQ(BlockName({1, 3, QByteArray(1, 64)}, English),
              QStringLiteral("system settings (address 0x3)"));
    EXPECT_EQ(BlockName({0, 32, QByteArray(3, 0)}, English),
              QStringLiteral("graduation date (address 0x20)"));
}

// A file is loaded only with values the windows could have stored; the first
// value that they could not is named with its field.
TEST(SettingsFile, ValuesTheWindowsCannotStoreAreRefusedByName) {
    using F = FileSetting;
    const struct {
        const char* name;
        std::function<void(SettingsFile&)> change;
        // A row is taken when fault is null; otherwise the text of the first fault found must
        // match.
        const char* fault; // nullptr: the file is taken
    } rows[] = {
        {"sample", [](SettingsFile&) {}, nullptr},
        {"range ends",
         [](SettingsFile& f) {
             // Each field at the end of its range: 2 and 60 half seconds are 1.0 s and 30.0 s, and
             // 228 and 112 are +18.0 dB and -40.0 dB.
             f.settings = {70, 228, 112, 92, 2, 180, 60};
             f.week[0] = {{0, 0, 30, 12, 0, 0, 23, 59, 1}};
             f.graduation = {31, 12, 31};
         },
         nullptr},
        {"graduation off",
         [](SettingsFile& f) {
             // All 255 marks the graduation date as unused, and it is accepted.
             f.graduation = {255, 255, 255};
         },
         nullptr},
        {"unused record", [](SettingsFile& f) { f.daylightSaving[3] = {}; }, nullptr},
        {"threshold 255", [](SettingsFile& f) { f.settings[size_t(F::Threshold)] = 255; },
         "Threshold: 255 dBA is outside 70 dBA to 120 dBA"},
        {"threshold 69", [](SettingsFile& f) { f.settings[size_t(F::Threshold)] = 69; },
         "Threshold: 69 dBA is outside 70 dBA to 120 dBA"},
        {"output level", [](SettingsFile& f) { f.settings[size_t(F::OutputLevel)] = 91; },
         "Output level: -50.5 dB is outside -50.0 dB to 18.0 dB"},
        {"microphone", [](SettingsFile& f) { f.settings[size_t(F::MicCorrection)] = 229; },
         "Microphone correction: 18.5 dB is outside -40.0 dB to 18.0 dB"},
        {"maximum attenuation",
         [](SettingsFile& f) { f.settings[size_t(F::MaxAttenuation)] = 193; },
         "Maximum attenuation: 0.5 dB is outside -50.0 dB to 0.0 dB"},
        {"sanction duration", [](SettingsFile& f) { f.settings[size_t(F::SanctionDuration)] = 4; },
         "Sanction duration: 4 s is outside 5 s to 180 s"},
        {"time before sanction",
         [](SettingsFile& f) { f.settings[size_t(F::TimeBeforeSanction)] = 241; },
         "Time before sanction: 120.5 s is outside 1.0 s to 120.0 s"},
        {"power-up mute", [](SettingsFile& f) { f.settings[size_t(F::PowerUpMute)] = 1; },
         "Power-up mute: 0.5 s is outside 1.0 s to 30.0 s"},
        {"slot 255:255", [](SettingsFile& f) { f.week[2].SetTime(1, 255, 255); },
         "Tuesday, time slot 2: 255:255 is not a time of day"},
        {"slot 24:00", [](SettingsFile& f) { f.week[0].SetTime(2, 24, 0); },
         "Sunday, time slot 3: 24:00 is not a time of day"},
        {"attenuation", [](SettingsFile& f) { f.week[6].SetAttenuation(0, 255); },
         "Saturday, time slot 1: -255 dB is outside 0 dB to -30 dB"},
        {"slots out of order", [](SettingsFile& f) { f.week[1].SetTime(1, 8, 0); },
         "Monday: the time slots do not start one after another"},
        {"month 13", [](SettingsFile& f) { f.daylightSaving[0].startMonth = 13; },
         "daylight-saving record 1, start: 2025-13-30 is not a date"},
        {"30 February",
         [](SettingsFile& f) {
             f.daylightSaving[31].endMonth = 2;
             f.daylightSaving[31].endDay = 30;
         },
         "daylight-saving record 32, end: 2056-02-30 is not a date"},
        {"end before start",
         [](SettingsFile& f) { f.daylightSaving[0] = {25, 10, 26, 2, 3, 30, 3}; },
         "daylight-saving record 1: ends on 2025-03-30 before it starts on 2025-10-26"},
        {"graduation 13/40",
         [](SettingsFile& f) {
             f.graduation = {25, 13, 40};
         },
         "graduation date: 2025-13-40 is not a date"},
        {"graduation 2032",
         [](SettingsFile& f) {
             f.graduation = {32, 1, 1};
         },
         "graduation date: 2032-01-01 is outside 2004-01-01 to 2031-12-31"},
    };
    for (const auto& r : rows) {
        // Each row changes its own copy of the sample, so one row's change never reaches another.
        SettingsFile f = lmt::test::SampleSettingsFile();
        r.change(f);
        // Only the first fault is returned; its text is built from the file and the fault.
        const auto fault = CheckSettingsFile(f);
        ASSERT_EQ(fault.has_value(), r.fault != nullptr) << r.name;
        if (fault) {
            EXPECT_EQ(SettingsFileFaultText(f, *fault, English), QString::fromUtf8(r.fault))
                << r.name;
        }
    }
}

} // namespace
