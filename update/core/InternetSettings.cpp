/*
 * Reads and writes the client's Internet section through IniFile and turns its proxy keys into a
 * QNetworkProxy. The TRUE/FALSE words and the proxy texts are kept exactly as stored.
 */
#include "InternetSettings.h"

#include <core/ProxySetting.h>

#include <IniFile.h>

namespace lmt::update {

namespace {
const QString Section = QStringLiteral("Internet");
QString Word(bool on) {
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}
} // namespace

InternetSettings InternetSettings::Read(const QString& iniPath) {
    IniFile ini(iniPath);
    InternetSettings s;
    // Only the exact word TRUE counts as on; a missing key, lowercase true or anything else reads
    // as off.
    s.autoUpdate =
        ini.ReadString(Section, QStringLiteral("AutoUpdate"), QStringLiteral("FALSE")) == u"TRUE";
    s.useProxy =
        ini.ReadString(Section, QStringLiteral("UseProxy"), QStringLiteral("FALSE")) == u"TRUE";
    // A missing address reads as "0", which ProxyFromSettings treats as no proxy.
    s.proxyAddress = ini.ReadString(Section, QStringLiteral("ProxyAddress"), QStringLiteral("0"));
    s.proxyPort = ini.ReadString(Section, QStringLiteral("ProxyPort"), QStringLiteral("0"));
    s.updateServer = ini.ReadString(Section, QStringLiteral("UpdateServer"));
    return s;
}

bool InternetSettings::Write(const QString& iniPath) const {
    IniFile ini(iniPath);
    ini.WriteString(Section, QStringLiteral("AutoUpdate"), Word(autoUpdate));
    ini.WriteString(Section, QStringLiteral("UseProxy"), Word(useProxy));
    ini.WriteString(Section, QStringLiteral("ProxyAddress"), proxyAddress);
    ini.WriteString(Section, QStringLiteral("ProxyPort"), proxyPort);
    // UpdateServer is never written; the result is whatever IniFile::Save reports.
    return ini.Save();
}

QNetworkProxy InternetSettings::Proxy() const {
    // Passes useProxy back through Word so the same TRUE test applies as for values read from the
    // file.
    return ProxyFromSettings(Word(useProxy), proxyAddress, proxyPort);
}

} // namespace lmt::update
