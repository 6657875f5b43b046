#pragma once

#include <Language.h>

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace lmt::client {

struct FirmwareVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0;
    uint8_t spc = 0;
    bool operator==(const FirmwareVersion&) const = default;
};

// True when `candidate` is newer than `installed` (major, then minor, then
// build; the SPC number does not count).
bool FirmwareNewer(const FirmwareVersion& candidate, const FirmwareVersion& installed);

// "V2.1 bld 7", with " spc 3" when the SPC number is not 0.
QString FirmwareText(const FirmwareVersion& version);

// The time-used text of a count of half hours in a language: "1 h 30 m ",
// "1 y 0 m 1 d 0 h 30 m ", "0:00" for nothing.
QString TimeUsedText(uint32_t halfHours, int language);

// The graduation date bytes (year - 2000, month, day): "Graduation disabled"
// when the year byte is 255, otherwise "30 June 2025" with the month's name in
// the given locale.
QString GraduationText(uint8_t year, uint8_t month, uint8_t day, const QLocale& locale,
                       int language);

// A 24-bit number, high byte first.
inline uint32_t Be24(const uint8_t* b) {
    return uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
}

// What the display unit last reported (95).
struct DisplayStatusRecord {
    int stateCode = 0; // 1 no data, 2 microphone, 4 LMT linked, 8 LED test
    bool microphoneConnected = false;
    std::array<uint8_t, 4> values{}; // Data[4..7], kept for the display dialog
};

// Display state code to its text entry (nullptr for codes other than 1, 2, 4, 8).
const lmt::LanguageEntry* DisplayStateEntry(int stateCode);

// The cached device information: each item exists only after its answer came,
// and all of it is released on disconnect and when no device answers any more.
struct DeviceInfo {
    std::optional<FirmwareVersion> limiterFirmware;
    std::optional<FirmwareVersion> displayFirmware;
    std::optional<uint32_t> serialNumber;
    std::optional<DisplayStatusRecord> displayStatus;
    std::optional<QByteArray> ownerInformation;
    std::optional<QByteArray> uploadHistory;

    void Release() { *this = DeviceInfo{}; }
    bool Empty() const {
        return !limiterFirmware && !displayFirmware && !serialNumber && !displayStatus &&
               !ownerInformation && !uploadHistory;
    }
};

} // namespace lmt::client
