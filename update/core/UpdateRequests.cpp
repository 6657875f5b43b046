/*
 * Builds the path and query of each update-server request and joins one to a checked base URL.
 * Version triples go out as three CurrentVersion parameters, and installation or limiter facts go
 * out Base64-encoded in Info values, all appended after a query that already opens with a TRUE
 * flag. A caller checks the setting with UpdateBaseUrl, then gives that base and one of these
 * paths to RequestUrl.
 */
#include "UpdateRequests.h"

#include <QByteArray>

namespace lmt::update {

namespace {

// Each parameter starts with '&', so the result only fits after an open query; ClientVersion 1, 0,
// 3 gives &CurrentVersionHigh=1&CurrentVersionLow=0&CurrentVersionBuild=3.
QString VersionQuery(int high, int low, int build) {
    return QStringLiteral("&CurrentVersionHigh=%1&CurrentVersionLow=%2&CurrentVersionBuild=%3")
        .arg(high)
        .arg(low)
        .arg(build);
}

QString VersionQuery(const ProgramVersion& v) {
    return VersionQuery(v.high, v.low, v.build);
}

QString VersionQuery(const LimiterFirmware& f) {
    return VersionQuery(f.high, f.low, f.build);
}

// The serial is written in decimal before encoding: serial 1234 gives &Info=MTIzNA==, and the
// firmware text follows as Info1.
QString SerialAndFirmware(quint32 serial, const LimiterFirmware& firmware) {
    return QStringLiteral("&Info=") + InfoValue(QString::number(serial)) +
           QStringLiteral("&Info1=") + InfoValue(FirmwareText(firmware));
}

} // namespace

QString FirmwareText(const LimiterFirmware& f) {
    return QStringLiteral("V%1.%2 B %3 s %4").arg(f.high).arg(f.low).arg(f.build).arg(f.spc);
}

// At most 57 bytes make at most 19 Base64 groups, 76 characters; a longer text loses its tail
// before encoding.
QString InfoValue(const QString& text) {
    // The texts we send are short: a serial number, a firmware text, one line
    // about the installation; none reaches the 57 bytes after which Base64
    // would break its line, so the value never holds a line end.
    return QString::fromLatin1(text.toUtf8().left(57).toBase64());
}

QString ClientCheckPath(const std::array<QString, 3>& texts) {
    return QStringLiteral("/Updates/LMT9/Client/software.php?CheckForUpdates=TRUE") +
           VersionQuery(ClientVersion) + QStringLiteral("&Info=") + InfoValue(texts[0]) +
           QStringLiteral("&Info1=") + InfoValue(texts[1]) + QStringLiteral("&Info2=") +
           InfoValue(texts[2]);
}

// The Info values are added only when both serial and firmware are known; with either missing the
// path equals LatestFirmwareVersionPath.
QString LatestFirmwarePath(std::optional<quint32> serial, std::optional<LimiterFirmware> firmware) {
    QString path = QStringLiteral("/Updates/LMT9/Firmware/software.php?GetLatestVersion=TRUE");
    if (serial && firmware)
        path += SerialAndFirmware(*serial, *firmware);
    return path;
}

// The language is clamped to 0..3: 7 sends Lang=3, -1 sends Lang=0.
QString ClientWhatsNewPath(int language) {
    return QStringLiteral("/Updates/LMT9/Client/software.php?ShowWhatsNew=TRUE") +
           VersionQuery(ClientVersion) + QStringLiteral("&Lang=") +
           QString::number(qBound(0, language, 3));
}

QString ClientInstallerPath() {
    return QStringLiteral("/Updates/LMT9/Client/install.zip");
}

QString ServerCheckPath() {
    return QStringLiteral("/Updates/LMT9/Server/software.php?CheckForUpdates=TRUE") +
           VersionQuery(ServerVersion);
}

// With a serial the firmware goes out twice: as the version triple and, with its fourth byte,
// inside Info1.
QString FirmwareCheckPath(const LimiterFirmware& firmware, std::optional<quint32> serial) {
    QString path = QStringLiteral("/Updates/LMT9/Firmware/software.php?CheckForUpdates=TRUE") +
                   VersionQuery(firmware);
    if (serial)
        path += SerialAndFirmware(*serial, firmware);
    return path;
}

QString ServerWhatsNewPath() {
    return QStringLiteral("/Updates/LMT9/Server/software.php?ShowWhatsNew=TRUE") +
           VersionQuery(ServerVersion);
}

QString FirmwareWhatsNewPath(const LimiterFirmware& firmware) {
    return QStringLiteral("/Updates/LMT9/Firmware/software.php?ShowWhatsNew=TRUE") +
           VersionQuery(firmware);
}

QString ServerInstallerPath() {
    return QStringLiteral("/Updates/LMT9/Server/install.zip");
}

QString FirmwareFilePath() {
    return QStringLiteral("/Updates/LMT9/Firmware/LMT9.SSF");
}

QString NewSerialPath(const LimiterFirmware& firmware) {
    return QStringLiteral("/Updates/LMT9/Firmware/software.php?RequestNewSerial=TRUE") +
           VersionQuery(firmware);
}

QString ExternalAddressPath() {
    return QStringLiteral("/Updates/LMT9/Server/software.php?RequestIP=TRUE");
}

QString LatestServerVersionPath() {
    return QStringLiteral("/Updates/LMT9/Server/software.php?GetLatestVersion=TRUE");
}

QString LatestFirmwareVersionPath() {
    return LatestFirmwarePath(std::nullopt, std::nullopt);
}

// This request has its own folder and lower-case parameter names, and only two languages.
QString ConfigCheckPath(bool dutch) {
    return QStringLiteral("/Updates/LMT67/software.php?version_h=%1&version_l=%2&version_b=%3")
               .arg(ConfigVersion.high)
               .arg(ConfigVersion.low)
               .arg(ConfigVersion.build) +
           (dutch ? QStringLiteral("&lang=nl") : QStringLiteral("&lang=en"));
}

// Blanks around the setting are ignored, so one of spaces gives the built-in server; a query or
// fragment is refused because RequestUrl sets the query itself.
std::optional<QUrl> UpdateBaseUrl(const QString& setting) {
    const QString text = setting.trimmed();
    const QUrl url(text.isEmpty() ? QString::fromLatin1(DefaultUpdateServer) : text,
                   QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    return url;
}

QUrl RequestUrl(const QUrl& base, const QString& pathAndQuery) {
    QUrl url = base;
    const qsizetype q = pathAndQuery.indexOf(u'?');
    QString prefix = base.path(QUrl::FullyEncoded);
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    url.setPath(prefix + pathAndQuery.left(q < 0 ? pathAndQuery.size() : q), QUrl::TolerantMode);
    if (q >= 0)
        url.setQuery(pathAndQuery.mid(q + 1), QUrl::TolerantMode);
    return url;
}

} // namespace lmt::update
