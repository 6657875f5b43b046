#pragma once

#include <core/MemoryBlock.h>
#include <core/SystemSettings.h>
#include <core/TimeSlots.h>

#include <MemoryMap.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lmt::client {

// The settings file: a copy of one limiter's settings, time slots,
// daylight-saving table and graduation date, 317 bytes, values exactly as
// the limiter holds them:
//   0   20   "LMT9 ConfigFile V1.0"
//   20   7   threshold, output level, microphone correction, maximum
//            attenuation, time before sanction, sanction duration, power-up mute
//   27  63   7 day records of 9 bytes, Sunday first (hour, minute, attenuation
//            of each slot)
//   90 224   32 daylight-saving records of 7 bytes (year - 2000, start month,
//            day, hour, end month, day, hour)
//   314  3   graduation date (year - 2000, month, day)
inline constexpr int SettingsFileSize = 317;
inline constexpr char SettingsFileHeader[] = "LMT9 ConfigFile V1.0";
inline constexpr int SettingsFileHeaderSize = 20;
inline constexpr int DaylightSavingRecords = 32;
inline constexpr int DaylightSavingFileRecordSize = 7;

// Where each settings value sits in the file's settings part.
enum class FileSetting {
    Threshold,
    OutputLevel,
    MicCorrection,
    MaxAttenuation,
    TimeBeforeSanction,
    SanctionDuration,
    PowerUpMute,
};

// One daylight-saving record as the file keeps it.
struct FileDaylightSaving {
    uint8_t year = 0; // year - 2000
    uint8_t startMonth = 0, startDay = 0, startHour = 0;
    uint8_t endMonth = 0, endDay = 0, endHour = 0;

    // Months 1 to 12 and days 1 to 31: a record the limiter can use.
    bool Plausible() const;
    bool operator==(const FileDaylightSaving&) const = default;
};

struct SettingsFile {
    std::array<uint8_t, 7> settings{}; // by FileSetting
    Week week{};
    std::array<FileDaylightSaving, DaylightSavingRecords> daylightSaving{};
    std::array<uint8_t, 3> graduation{};

    uint8_t Setting(FileSetting s) const { return settings[size_t(s)]; }
    SystemSettings Settings() const;
    void SetSettings(const SystemSettings& values);

    QByteArray ToBytes() const;
    bool operator==(const SettingsFile&) const = default;
};

// Why a file's bytes are not a settings file.
enum class SettingsFileDefect {
    None,
    DamagedHeader, // the first 20 bytes are not the header
    WrongSize,     // shorter or longer than 317 bytes
};
// Nothing unless the bytes are exactly one settings file.
std::optional<SettingsFile> ParseSettingsFile(const QByteArray& bytes,
                                              SettingsFileDefect* defect = nullptr);

// Reading and writing the file on disk. Writing is atomic: a failed save
// leaves an existing file as it was.
struct SettingsFileRead {
    enum class Status { Ok, CannotOpen, Invalid };
    Status status = Status::CannotOpen;
    SettingsFile file;
    QString error; // the file system's words for CannotOpen
};
SettingsFileRead ReadSettingsFile(const QString& path);
bool WriteSettingsFile(const QString& path, const SettingsFile& file, QString* error);

// ---- The file and the limiter ------------------------------------------------------------

// The 49 reads that fill a file, in the order they are sent: the graduation
// date, the two settings blocks, the seven start-time blocks, the seven
// attenuation blocks and the 32 daylight-saving records.
std::vector<mem::Span> SettingsFileReads();
// Takes one answer of those reads into the file; false when it is not one of
// them. A daylight-saving record that is not plausible leaves its record zero.
bool TakeSettingsFileAnswer(SettingsFile& file, uint8_t area, int32_t address,
                            const QByteArray& bytes);

// What loading the file writes, in order (the configuration-valid marker
// before and after is the caller's): the settings (address 6 gets 255), for
// each day its start times and then its attenuations, every daylight-saving
// record with start hour 2 and end hour 3, and the graduation date.
std::vector<MemoryBlock> SettingsFileWrites(const SettingsFile& file);
inline constexpr uint8_t LoadedReservedByte = 255;
inline constexpr uint8_t DaylightSavingStartHour = 2;
inline constexpr uint8_t DaylightSavingEndHour = 3;

// The reads that bring back everything SettingsFileWrites and the marker wrote:
// the whole settings block, the time-slot blocks, the daylight-saving records
// and the graduation date, each as one request the dispatcher routes.
std::vector<mem::Span> SettingsFileReadBack();

// The name of a written block for the user: "time-slot times, Monday (address 0x108)".
QString BlockName(const MemoryBlock& block, int language);

} // namespace lmt::client
