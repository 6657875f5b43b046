#pragma once

#include <core/MemoryBlock.h>

#include <Language.h>
#include <MemoryMap.h>

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace lmt::client {

// The seven values of the settings block the installer adjusts, in the order
// the settings dialog lists them.
enum class SettingField {
    Threshold,          // address 0, whole dBA
    OutputLevel,        // address 4, level code
    MicCorrection,      // address 1, level code
    MaxAttenuation,     // address 5, level code
    SanctionDuration,   // address 7, whole seconds
    TimeBeforeSanction, // address 8, half seconds
    PowerUpMute,        // address 9, half seconds
};
inline constexpr int SettingFieldCount = 7;
inline constexpr std::array<SettingField, SettingFieldCount> AllSettingFields = {
    SettingField::Threshold,      SettingField::OutputLevel,      SettingField::MicCorrection,
    SettingField::MaxAttenuation, SettingField::SanctionDuration, SettingField::TimeBeforeSanction,
    SettingField::PowerUpMute};

// What a field's adjuster allows, and where it stands before any data arrived.
struct SettingRange {
    int minimum;
    int maximum;
    int initial;
};

SettingRange RangeOf(SettingField field);
const mem::Span& SpanOf(SettingField field);
const LanguageEntry& LabelOf(SettingField field);

// A field's value as the dialog shows it: "100 dBA", "-3.5 dB", "30 s", "1.5 s".
QString SettingValueText(SettingField field, uint8_t value);
// Half seconds: "1.5 s", "120.0 s".
QString HalfSecondsText(uint8_t halfSeconds);
// The configuration-valid marker: "Yes" for 74, otherwise "No".
QString ConfigValidText(uint8_t marker, int language);

// The settings block as the limiter keeps it (area 1, addresses 0 to 9).
struct SystemSettings {
    std::array<uint8_t, SettingFieldCount> values{};
    uint8_t configMarker = 0;

    uint8_t& operator[](SettingField f) { return values[size_t(f)]; }
    uint8_t operator[](SettingField f) const { return values[size_t(f)]; }
    bool operator==(const SystemSettings&) const = default;

    // The two blocks the settings are read in: 6 bytes from address 0 (byte 2,
    // the status byte, is not taken over) and 3 bytes from address 7.
    void TakeFirstBlock(const QByteArray& bytes);
    void TakeSecondBlock(const QByteArray& bytes);
};

// The two writes that store the values: threshold and microphone correction at
// address 0, then output level, maximum attenuation, `reserved` (address 6),
// sanction duration, time before sanction and power-up mute at address 4.
std::vector<MemoryBlock> SettingsWrites(const SystemSettings& settings, uint8_t reserved);

// The configuration-valid marker as one write: 64 before a change, 74 after it.
MemoryBlock ConfigMarkerWrite(uint8_t marker);

} // namespace lmt::client
