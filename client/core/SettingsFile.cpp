/*
 * Converts the settings file between its bytes and a SettingsFile, reads and writes it on disk,
 * and maps it onto limiter memory. ToBytes and ParseSettingsFile use the same offsets, which are
 * derived from the header size. SettingsFileReads lists the memory reads that fill a file, and
 * TakeSettingsFileAnswer stores each answer. SettingsFileWrites turns a file into the writes that
 * load it, and SettingsFileReadBack lists the reads that bring those writes back; BlockName names
 * a written block for messages.
 */
#include <core/SettingsFile.h>

#include <core/SettingsTexts.h>

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace lmt::client {

namespace {
namespace S = mem::settings;
constexpr int kSettingsAt = SettingsFileHeaderSize;
// The offsets work out to settings at 20, week at 27, daylight saving at 27 + 7 × 9 = 90, and
// graduation at 90 + 32 × 7 = 314. The assertion below ties 314 + 3 to the 317-byte size.
constexpr int kWeekAt = kSettingsAt + 7;
constexpr int kDayRecordSize = 9;
constexpr int kDaylightSavingAt = kWeekAt + DaysPerWeek * kDayRecordSize;
constexpr int kGraduationAt =
    kDaylightSavingAt + DaylightSavingRecords * DaylightSavingFileRecordSize;
static_assert(kGraduationAt + 3 == SettingsFileSize);
// sizeof counts the literal's terminating NUL, so the header text is exactly 20 characters, and
// only those 20 go into the file.
static_assert(sizeof(SettingsFileHeader) == SettingsFileHeaderSize + 1);

// File order of the settings part against the dialog's fields.
constexpr std::pair<FileSetting, SettingField> kSettingOrder[] = {
    {FileSetting::Threshold, SettingField::Threshold},
    {FileSetting::OutputLevel, SettingField::OutputLevel},
    {FileSetting::MicCorrection, SettingField::MicCorrection},
    {FileSetting::MaxAttenuation, SettingField::MaxAttenuation},
    {FileSetting::TimeBeforeSanction, SettingField::TimeBeforeSanction},
    {FileSetting::SanctionDuration, SettingField::SanctionDuration},
    {FileSetting::PowerUpMute, SettingField::PowerUpMute},
};

// An index outside the bytes reads as 0 rather than failing.
uint8_t At(const QByteArray& bytes, int i) {
    return i >= 0 && i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0);
}
} // namespace

// Only months and days are tested; the year and hours are not, and day 31 passes for every month.
bool FileDaylightSaving::Plausible() const {
    auto month = [](uint8_t m) { return m >= 1 && m <= 12; };
    auto day = [](uint8_t d) { return d >= 1 && d <= 31; };
    return month(startMonth) && month(endMonth) && day(startDay) && day(endDay);
}

// The file's positions are mapped to the dialog's fields through kSettingOrder; SetSettings does
// the reverse.
SystemSettings SettingsFile::Settings() const {
    SystemSettings s;
    for (auto [file, field] : kSettingOrder)
        s[field] = Setting(file);
    return s;
}

void SettingsFile::SetSettings(const SystemSettings& values) {
    for (auto [file, field] : kSettingOrder)
        settings[size_t(file)] = values[field];
}

QByteArray SettingsFile::ToBytes() const {
    // The buffer starts zero-filled, and every section below is then written at its fixed offset.
    QByteArray out(SettingsFileSize, '\0');
    std::memcpy(out.data(), SettingsFileHeader, SettingsFileHeaderSize);
    for (int i = 0; i < 7; ++i)
        out[kSettingsAt + i] = char(settings[size_t(i)]);
    for (int d = 0; d < DaysPerWeek; ++d)
        for (int i = 0; i < kDayRecordSize; ++i)
            out[kWeekAt + kDayRecordSize * d + i] = char(week[size_t(d)].bytes[size_t(i)]);
    for (int r = 0; r < DaylightSavingRecords; ++r) {
        const FileDaylightSaving& t = daylightSaving[size_t(r)];
        // Each record is laid out in the file order of its fields: year, start month, day and
        // hour, then end month, day and hour.
        const uint8_t rec[DaylightSavingFileRecordSize] = {
            t.year, t.startMonth, t.startDay, t.startHour, t.endMonth, t.endDay, t.endHour};
        for (int i = 0; i < DaylightSavingFileRecordSize; ++i)
            out[kDaylightSavingAt + DaylightSavingFileRecordSize * r + i] = char(rec[i]);
    }
    for (int i = 0; i < 3; ++i)
        out[kGraduationAt + i] = char(graduation[size_t(i)]);
    return out;
}

std::optional<SettingsFile> ParseSettingsFile(const QByteArray& bytes, SettingsFileDefect* defect) {
    auto fail = [defect](SettingsFileDefect d) {
        if (defect)
            *defect = d;
        return std::nullopt;
    };
    // The header is tested before the size, so a short file with a wrong header is reported as
    // DamagedHeader.
    if (!bytes.startsWith(QByteArray::fromRawData(SettingsFileHeader, SettingsFileHeaderSize)))
        return fail(SettingsFileDefect::DamagedHeader);
    // No checksum and no length field: the size is the only check of the rest.
    if (bytes.size() != SettingsFileSize)
        return fail(SettingsFileDefect::WrongSize);
    SettingsFile f;
    for (int i = 0; i < 7; ++i)
        f.settings[size_t(i)] = At(bytes, kSettingsAt + i);
    for (int d = 0; d < DaysPerWeek; ++d)
        for (int i = 0; i < kDayRecordSize; ++i)
            f.week[size_t(d)].bytes[size_t(i)] = At(bytes, kWeekAt + kDayRecordSize * d + i);
    for (int r = 0; r < DaylightSavingRecords; ++r) {
        const int at = kDaylightSavingAt + DaylightSavingFileRecordSize * r;
        f.daylightSaving[size_t(r)] = {At(bytes, at),     At(bytes, at + 1), At(bytes, at + 2),
                                       At(bytes, at + 3), At(bytes, at + 4), At(bytes, at + 5),
                                       At(bytes, at + 6)};
    }
    for (int i = 0; i < 3; ++i)
        f.graduation[size_t(i)] = At(bytes, kGraduationAt + i);
    // On success the defect is reset to None, so a caller's variable never keeps an earlier
    // defect.
    if (defect)
        *defect = SettingsFileDefect::None;
    return f;
}

// When the file cannot be opened, the status stays at its default CannotOpen and the error text is
// filled in. An Invalid result leaves the error empty.
SettingsFileRead ReadSettingsFile(const QString& path) {
    SettingsFileRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // One byte more than a settings file tells a longer file from a good one.
    const QByteArray bytes = file.read(SettingsFileSize + 1);
    if (const auto parsed = ParseSettingsFile(bytes)) {
        result.status = SettingsFileRead::Status::Ok;
        result.file = *parsed;
    } else {
        result.status = SettingsFileRead::Status::Invalid;
    }
    return result;
}

bool WriteSettingsFile(const QString& path, const SettingsFile& file, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failure at
    // any of the three steps leaves the old file untouched.
    QSaveFile out(path);
    const QByteArray bytes = file.ToBytes();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

// ---- The file and the limiter ------------------------------------------------------------

std::vector<mem::Span> SettingsFileReads() {
    // Start times take two bytes per slot (hour, minute) and attenuations one byte per slot.
    std::vector<mem::Span> reads = {mem::GraduationDate, S::FirstBlock, S::SecondBlock};
    for (int d = 0; d < DaysPerWeek; ++d)
        reads.push_back(mem::SlotTimes.Record(d).Field(0, 2 * SlotsPerDay));
    for (int d = 0; d < DaysPerWeek; ++d)
        reads.push_back(mem::SlotAttenuations.Record(d).Field(0, SlotsPerDay));
    for (int r = 0; r < DaylightSavingRecords; ++r)
        reads.push_back(mem::DaylightSaving.Record(r));
    return reads;
}

// Answers are recognised by area and address. An answer shorter than its span is refused with
// false rather than read as zeros.
bool TakeSettingsFileAnswer(SettingsFile& f, uint8_t area, int32_t address, const QByteArray& b) {
    auto set = [&f](FileSetting s, uint8_t v) { f.settings[size_t(s)] = v; };
    if (area == mem::Area::Internal) {
        // The graduation date is the only answer taken from the internal area.
        if (address != mem::GraduationDate.address || b.size() < 3)
            return false;
        f.graduation = {At(b, 0), At(b, 1), At(b, 2)};
        return true;
    }
    if (area != mem::Area::External)
        return false;
    // Bytes 2 and 3 of the first block are not part of the file.
    if (address == S::FirstBlock.address && b.size() >= S::FirstBlock.size) {
        set(FileSetting::Threshold, At(b, 0));
        set(FileSetting::MicCorrection, At(b, 1));
        set(FileSetting::OutputLevel, At(b, 4));
        set(FileSetting::MaxAttenuation, At(b, 5));
        return true;
    }
    if (address == S::SecondBlock.address && b.size() >= S::SecondBlock.size) {
        set(FileSetting::SanctionDuration, At(b, 0));
        set(FileSetting::TimeBeforeSanction, At(b, 1));
        set(FileSetting::PowerUpMute, At(b, 2));
        return true;
    }
    if (mem::SlotTimes.IndexOf(address) >= 0 && b.size() >= 2 * SlotsPerDay) {
        TakeSlotTimes(f.week, address, b);
        return true;
    }
    if (mem::SlotAttenuations.IndexOf(address) >= 0 && b.size() >= SlotsPerDay) {
        TakeSlotAttenuations(f.week, address, b);
        return true;
    }
    // IndexOf may find a record for an address inside it, so the address must also equal the
    // record's start.
    const int32_t r = mem::DaylightSaving.IndexOf(address);
    if (r >= 0 && address == mem::DaylightSaving.Record(r).address &&
        b.size() >= mem::DaylightSaving.recordSize) {
        // The limiter's record is 8 bytes and repeats the year at byte 4, which is skipped here.
        // An implausible record still returns true, since the answer was one of the reads.
        const FileDaylightSaving dates{At(b, 0), At(b, 1), At(b, 2), At(b, 3),
                                       At(b, 5), At(b, 6), At(b, 7)};
        if (dates.Plausible())
            f.daylightSaving[size_t(r)] = dates;
        return true;
    }
    return false;
}

std::vector<MemoryBlock> SettingsFileWrites(const SettingsFile& f) {
    // The settings writes come first, and the reserved byte gets LoadedReservedByte.
    std::vector<MemoryBlock> writes = SettingsWrites(f.Settings(), LoadedReservedByte);
    for (int d = 0; d < DaysPerWeek; ++d) {
        const DayRecord& day = f.week[size_t(d)];
        QByteArray times, atts;
        for (int slot = 0; slot < SlotsPerDay; ++slot) {
            // Start times are interleaved as hour, minute for each slot, and each day gives two
            // writes: times, then attenuations.
            times.append(char(day.Hour(slot))).append(char(day.Minute(slot)));
            atts.append(char(day.Attenuation(slot)));
        }
        writes.push_back({mem::Area::External, mem::SlotTimes.Record(d).address, times});
        writes.push_back({mem::Area::External, mem::SlotAttenuations.Record(d).address, atts});
    }
    for (int r = 0; r < DaylightSavingRecords; ++r) {
        const FileDaylightSaving& t = f.daylightSaving[size_t(r)];
        // The year is written twice to fit the limiter's 8-byte layout, and the hours are the
        // fixed constants, so the file's own start and end hours never reach the limiter.
        const char rec[8] = {
            char(t.year), char(t.startMonth), char(t.startDay), char(DaylightSavingStartHour),
            char(t.year), char(t.endMonth),   char(t.endDay),   char(DaylightSavingEndHour)};
        writes.push_back(
            {mem::Area::External, mem::DaylightSaving.Record(r).address, QByteArray(rec, 8)});
    }
    // The graduation date is written to the internal area, the same place SettingsFileReads reads
    // it from.
    writes.push_back({mem::Area::Internal, mem::GraduationDate.address,
                      QByteArray(reinterpret_cast<const char*>(f.graduation.data()), 3)});
    return writes;
}

std::vector<mem::Span> SettingsFileReadBack() {
    // The whole settings span is read here instead of the two blocks that SettingsFileReads uses.
    std::vector<mem::Span> reads = {mem::Settings};
    for (int d = 0; d < DaysPerWeek; ++d)
        reads.push_back(mem::SlotTimes.Record(d).Field(0, 2 * SlotsPerDay));
    for (int d = 0; d < DaysPerWeek; ++d)
        reads.push_back(mem::SlotAttenuations.Record(d).Field(0, SlotsPerDay));
    for (int r = 0; r < DaylightSavingRecords; ++r)
        reads.push_back(mem::DaylightSaving.Record(r));
    reads.push_back(mem::GraduationDate);
    return reads;
}

// The tests run in order and the first match wins. A block that matches none gets only its
// address, in upper-case hex such as "0x2A0".
QString BlockName(const MemoryBlock& block, int language) {
    namespace T = txt::settings;
    auto text = [language](const LanguageEntry& e) { return SetLanguage(e, language); };
    QString name;
    if (block.area == mem::Area::Internal && mem::GraduationDate.Contains(block.address)) {
        name = text(T::GraduationBlock);
    } else if (block.area == mem::Area::External && mem::Settings.Contains(block.address)) {
        name = text(T::SettingsBlock);
    } else if (block.area == mem::Area::External && mem::SlotTimes.IndexOf(block.address) >= 0) {
        name = text(T::SlotTimesBlock) + QStringLiteral(", ") +
               text(*T::Days[mem::SlotTimes.IndexOf(block.address)]);
    } else if (block.area == mem::Area::External &&
               mem::SlotAttenuations.IndexOf(block.address) >= 0) {
        name = text(T::SlotAttenuationsBlock) + QStringLiteral(", ") +
               text(*T::Days[mem::SlotAttenuations.IndexOf(block.address)]);
    } else if (block.area == mem::Area::External &&
               mem::DaylightSaving.IndexOf(block.address) >= 0) {
        name = text(T::DaylightSavingRecord) +
               QStringLiteral(" %1").arg(mem::DaylightSaving.IndexOf(block.address) + 1);
    }
    const QString where =
        text(T::AtAddress) + QStringLiteral(" 0x") + QString::number(block.address, 16).toUpper();
    return name.isEmpty() ? where : name + QStringLiteral(" (") + where + QLatin1Char(')');
}

} // namespace lmt::client
