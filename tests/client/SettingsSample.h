#pragma once

// One limiter configuration as a settings file, as its 317 bytes, and as a
// limiter keeps it in memory.

#include "FakeServer.h"

#include <core/SettingsFile.h>

namespace lmt::test {

inline client::SettingsFile SampleSettingsFile() {
    using client::SettingField;
    client::SettingsFile f;
    client::SystemSettings s;
    s[SettingField::Threshold] = 100;
    s[SettingField::OutputLevel] = 185; // -3.5 dB
    s[SettingField::MicCorrection] = 192;
    s[SettingField::MaxAttenuation] = 132;
    s[SettingField::SanctionDuration] = 30;
    s[SettingField::TimeBeforeSanction] = 20;
    s[SettingField::PowerUpMute] = 10;
    f.SetSettings(s);
    for (int d = 0; d < 7; ++d)
        f.week[size_t(d)] = {{8, 0, 6, 19, 0, 0, 23, uint8_t(d), 10}};
    f.daylightSaving[0] = {25, 3, 30, 1, 10, 26, 4}; // odd hours: loading writes 2 and 3
    f.daylightSaving[31] = {56, 3, 26, 2, 10, 29, 3};
    f.graduation = {26, 6, 30};
    return f;
}

// The same file, byte by byte.
inline QByteArray SampleSettingsBytes() {
    QByteArray b("LMT9 ConfigFile V1.0");
    b += QByteArray::fromHex("64 B9 C0 84 14 1E 0A");
    for (int d = 0; d < 7; ++d)
        b += QByteArray::fromHex("08 00 06 13 00 00 17") + char(d) + char(10);
    b += QByteArray::fromHex("19 03 1E 01 0A 1A 04");
    b += QByteArray(30 * 7, '\0');
    b += QByteArray::fromHex("38 03 1A 02 0A 1D 03");
    b += QByteArray::fromHex("1A 06 1E");
    return b;
}

// A limiter holding that configuration; its other daylight-saving records are
// erased (FF).
inline void HoldSample(FakeLimiter& limiter) {
    auto put = [](QMap<int, uint8_t>& area, int at, std::initializer_list<int> bytes) {
        for (int b : bytes)
            area[at++] = uint8_t(b);
    };
    put(limiter.area1, 0, {100, 192, 0, 74, 185, 132, 0, 30, 20, 10});
    for (int d = 0; d < 7; ++d) {
        put(limiter.area1, 0x100 + 8 * d, {8, 0, 19, 0, 23, d, 0, 0});
        put(limiter.area1, 0x138 + 4 * d, {6, 0, 10, 0});
    }
    put(limiter.area1, 0x200, {25, 3, 30, 1, 25, 10, 26, 4});
    put(limiter.area1, 0x2F8, {56, 3, 26, 2, 56, 10, 29, 3});
    put(limiter.area0, 32, {26, 6, 30});
}

} // namespace lmt::test
