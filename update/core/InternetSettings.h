#pragma once

#include <QNetworkProxy>
#include <QString>

namespace lmt::update {

// LMT9.ini [Internet]: the client's update settings, read and written as the
// words and texts the file has always held ("TRUE"/"FALSE", the proxy
// address as its edit mask shows it, blanks and all).
struct InternetSettings {
    bool autoUpdate = false;
    bool useProxy = false;
    QString proxyAddress = QStringLiteral("0");
    QString proxyPort = QStringLiteral("0");
    QString updateServer; // empty: the built-in server

    static InternetSettings Read(const QString& iniPath);
    // AutoUpdate, UseProxy, ProxyAddress and ProxyPort (the server is only read).
    bool Write(const QString& iniPath) const;
    QNetworkProxy Proxy() const;
};

} // namespace lmt::update
