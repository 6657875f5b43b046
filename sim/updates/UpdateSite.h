#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

namespace lmt::sim {

// What the stand-in of the maker's update web server announces and serves.
struct UpdateSiteOptions {
    QString dir;                                     // files and release notes (below); empty: none
    bool clientUpdate = false;                       // request 1 says "Updates available!"
    bool serverUpdate = false;                       // request 5 says "Server updates available!"
    QString serverVersion = QStringLiteral("1.0.3"); // the server's "GetLatestVersion"
    QString latestFirmware;                          // "h.l.b"; empty: none (FWV: 0.0.0)
    bool configUpdate = false;                       // lmtconfig's check finds an update
    qint64 nextSerial = 100000;                      // handed out by "RequestNewSerial"
    QString serialReply;                             // replaces the serial-number reply when set
    QString externalAddress = QStringLiteral("203.0.113.7");
};

// One answer: a status, a content type and the body.
struct SiteReply {
    int status = 200;
    QByteArray contentType = "text/plain";
    QByteArray body;
};

// The update server's answers to the programs' requests, without HTTP: the
// program around it (lmtsim updates) serves them. Files come from
//   DIR/LMT9/Client/install.zip, DIR/LMT9/Server/install.zip,
//   DIR/LMT9/Firmware/LMT9.SSF
// and release notes, when there, from DIR/notes/client-LANG.txt (LANG 0..3),
// DIR/notes/server.txt and DIR/notes/firmware.txt.
class UpdateSite {
public:
    explicit UpdateSite(UpdateSiteOptions options) : options_(std::move(options)) {}

    SiteReply Answer(const QString& path, const QUrlQuery& query);

private:
    SiteReply File(const QString& relative) const;
    QByteArray Notes(const QString& name, const QByteArray& fallback) const;
    SiteReply ClientSoftware(const QUrlQuery& q) const;
    SiteReply ServerSoftware(const QUrlQuery& q) const;
    SiteReply FirmwareSoftware(const QUrlQuery& q);
    SiteReply ConfigSoftware(const QUrlQuery& q) const;

    UpdateSiteOptions options_;
};

} // namespace lmt::sim
