#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <optional>

namespace lmt::update {

// The maker's update web server. Sites that go through a mirror, or reach it
// over https, set their own base URL; the requests' paths go below it.
inline constexpr char DefaultUpdateServer[] = "http://updates.lumor.nl";

// Our own version, as the queries send it.
struct ProgramVersion {
    int high, low, build;
};
inline constexpr ProgramVersion ClientVersion{1, 0, 3};
inline constexpr ProgramVersion ServerVersion{1, 0, 2};
inline constexpr ProgramVersion ConfigVersion{4, 0, 4};

// The four bytes of firmware version the limiter reports (84 message).
struct LimiterFirmware {
    uint8_t high = 0, low = 0, build = 0, spc = 0;
};

// "V2.1 B 7 s 0": the limiter's firmware as the queries carry it.
QString FirmwareText(const LimiterFirmware& firmware);
// Base64 of the text's UTF-8, standard alphabet with padding, as the Info
// values carry it.
QString InfoValue(const QString& text);

// The path and query of each request, below the server's base URL.
QString ClientCheckPath(const std::array<QString, 3>& installationTexts);                  // 1
QString LatestFirmwarePath(std::optional<quint32> serial,                                  // 2
                           std::optional<LimiterFirmware> firmware);                       //
QString ClientWhatsNewPath(int language);                                                  // 3
QString ClientInstallerPath();                                                             // 4
QString ServerCheckPath();                                                                 // 5
QString FirmwareCheckPath(const LimiterFirmware& firmware, std::optional<quint32> serial); // 6
QString ServerWhatsNewPath();                                                              // 7
QString FirmwareWhatsNewPath(const LimiterFirmware& firmware);                             // 8
QString ServerInstallerPath();                                                             // 9
QString FirmwareFilePath();                                                                // 10
QString NewSerialPath(const LimiterFirmware& firmware);                                    // 11
QString ExternalAddressPath();                                                             // 12
QString ConfigCheckPath(bool dutch);                                                       // 13
// The version a found server or firmware update brings: the update server's
// "GetLatestVersion" question (the firmware's is request 2 without Info).
QString LatestServerVersionPath();
QString LatestFirmwareVersionPath();

// The base URL a setting holds, checked: http or https with a host. Empty
// (unset) gives the built-in server; anything else unusable gives nothing.
std::optional<QUrl> UpdateBaseUrl(const QString& setting);
// The request's path and query below the base URL (whose own path, a
// mirror's folder, is kept in front). The query goes out as written.
QUrl RequestUrl(const QUrl& base, const QString& pathAndQuery);

} // namespace lmt::update
