/*
 * Turns an update program's request path and query into a SiteReply without any HTTP. Answer
 * dispatches on the exact path; each software.php handler answers the first query key in its code
 * order whose value is TRUE with a plain-text line, or with an empty 200 when none is TRUE. The
 * three download paths are read from the configured directory. Unknown paths get 404, and the
 * serial counter is the only state that changes.
 */
#include "UpdateSite.h"

#include <QDir>
#include <QFile>
#include <QVersionNumber>

namespace lmt::sim {

namespace {

// Files above 64 MiB (67108864 bytes) are answered as not found instead of being read into memory.
constexpr qint64 MaxServedFile = 64 * 1024 * 1024;

// Only the exact, case-sensitive value TRUE counts; a missing key reads as an empty string and so
// as false.
bool Is(const QUrlQuery& q, const char* key) {
    return q.queryItemValue(QLatin1String(key)) == u"TRUE";
}

SiteReply Text(const QByteArray& text) {
    return {200, "text/plain", text};
}

// Missing or non-numeric parts read as 0, so a request without a version compares as 0.0.0.
QVersionNumber SentVersion(const QUrlQuery& q) {
    return QVersionNumber(q.queryItemValue(QStringLiteral("CurrentVersionHigh")).toInt(),
                          q.queryItemValue(QStringLiteral("CurrentVersionLow")).toInt(),
                          q.queryItemValue(QStringLiteral("CurrentVersionBuild")).toInt());
}

} // namespace

SiteReply UpdateSite::Answer(const QString& path, const QUrlQuery& query) {
    if (path == u"/Updates/LMT9/Client/software.php")
        return ClientSoftware(query);
    if (path == u"/Updates/LMT9/Server/software.php")
        return ServerSoftware(query);
    if (path == u"/Updates/LMT9/Firmware/software.php")
        return FirmwareSoftware(query);
    if (path == u"/Updates/LMT67/software.php")
        return ConfigSoftware(query);
    if (path == u"/Updates/LMT9/Client/install.zip" ||
        path == u"/Updates/LMT9/Server/install.zip" || path == u"/Updates/LMT9/Firmware/LMT9.SSF")
        return File(path.mid(int(sizeof("/Updates/")) - 1));
    return {404, "text/plain", "Not found\n"};
}

SiteReply UpdateSite::File(const QString& relative) const {
    if (options_.dir.isEmpty())
        return {404, "text/plain", "Not found\n"};
    QFile file(QDir(options_.dir).filePath(relative));
    // An unset directory, a file that cannot be opened and an oversized file all get the same 404.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxServedFile)
        return {404, "text/plain", "Not found\n"};
    return {200, "application/octet-stream", file.readAll()};
}

// Reads at most 64 KiB of a notes file, and falls back to the built-in text when no directory is
// set or the file cannot be opened.
QByteArray UpdateSite::Notes(const QString& name, const QByteArray& fallback) const {
    if (!options_.dir.isEmpty()) {
        QFile file(QDir(options_.dir).filePath(QStringLiteral("notes/") + name));
        if (file.open(QIODevice::ReadOnly))
            return file.read(64 * 1024);
    }
    return fallback;
}

SiteReply UpdateSite::ClientSoftware(const QUrlQuery& q) const {
    if (Is(q, "CheckForUpdates"))
        return Text(options_.clientUpdate ? "Updates available!\r\n" : "No updates available\r\n");
    if (Is(q, "ShowWhatsNew")) {
        // Lang is clamped to 0..3 to index the four fallbacks: "7" gives 3, and a missing or
        // non-numeric value gives 0.
        const int lang = qBound(0, q.queryItemValue(QStringLiteral("Lang")).toInt(), 3);
        static const char* const fallback[] = {
            "LMT9 client 1.0.4\r\n- Faster reading of the sample data\r\n",
            "LMT9 client 1.0.4\r\n- Sneller inlezen van de meetgegevens\r\n",
            "LMT9 client 1.0.4\r\n- Lecture plus rapide des mesures\r\n",
            "LMT9 client 1.0.4\r\n- Schnelleres Lesen der Messdaten\r\n"};
        return Text(Notes(QStringLiteral("client-%1.txt").arg(lang), fallback[lang]));
    }
    return Text("");
}

SiteReply UpdateSite::ServerSoftware(const QUrlQuery& q) const {
    if (Is(q, "CheckForUpdates"))
        return Text(options_.serverUpdate ? "Server updates available!\r\n"
                                          : "No server updates available\r\n");
    if (Is(q, "ShowWhatsNew"))
        return Text(
            Notes(QStringLiteral("server.txt"), "LMT9 server 1.0.3\r\n- Sturdier serial link\r\n"));
    if (Is(q, "GetLatestVersion"))
        return Text("FWV: " + options_.serverVersion.toLatin1() + "\r\n");
    if (Is(q, "RequestIP"))
        return Text("YourIP: " + options_.externalAddress.toLatin1() + "\r\n");
    return Text("");
}

SiteReply UpdateSite::FirmwareSoftware(const QUrlQuery& q) {
    const QVersionNumber latest = QVersionNumber::fromString(options_.latestFirmware);
    if (Is(q, "GetLatestVersion")) {
        QString line = QStringLiteral("0.0.0");
        if (latest.segmentCount() >= 3)
            line = options_.latestFirmware;
        return Text("FWV: " + line.toLatin1() + "\r\n");
    }
    if (Is(q, "CheckForUpdates")) {
        // With --fwv 2.1.9, a limiter sending 2.1.7 is told an update exists and one sending 2.1.9
        // or later is not; an option with fewer than three parts never announces one.
        const bool newer = latest.segmentCount() >= 3 && latest > SentVersion(q);
        return Text(newer ? "Firmware updates available!\r\n"
                          : "No firmware updates available\r\n");
    }
    if (Is(q, "ShowWhatsNew"))
        return Text(Notes(QStringLiteral("firmware.txt"),
                          "LMT9 firmware " + options_.latestFirmware.toLatin1() +
                              "\r\n- Quicker start after a power cut\r\n"));
    if (Is(q, "RequestNewSerial")) {
        // The test is isNull rather than isEmpty, so a set but empty serialReply still replaces
        // the serial number, with an empty body.
        if (!options_.serialReply.isNull())
            return Text(options_.serialReply.toUtf8());
        // Post-increment: by default the first request gets 100000 and the next 100001; this
        // counter is why FirmwareSoftware and Answer are not const.
        return Text("Serialnumber: " + QByteArray::number(options_.nextSerial++) + "\r\n");
    }
    return Text("");
}

SiteReply UpdateSite::ConfigSoftware(const QUrlQuery&) const {
    return Text(options_.configUpdate ? "LMT6RX/LMT7RX configuration software 4.1.0 is available.\n"
                                        "Download it from the LUMOR website."
                                      : "Software up-to-date\n");
}

} // namespace lmt::sim
