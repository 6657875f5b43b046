/*
 * Each call opens the INI file through a fresh IniFile. Getters read one key, and setters change
 * one or a few keys and save the whole file back. SaveOrReport sends any write error to the log
 * and turns it into the setter's false. When the file exists but cannot be loaded, the bind list,
 * the master word, the service code and the audit flag check the load error themselves and choose
 * a fallback suited to each. ApplyFirstStartDefaults is the one call that seeds several sections
 * at once, and it is guarded by the Init key.
 */
#include "ServerSettings.h"

#include "IniFile.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "lmt.server.settings")

namespace lmt::server {

namespace {
const QString kServer = QStringLiteral("LMT9 server");
const QString kWindows = QStringLiteral("Show Windows");
const QString kUpdates = QStringLiteral("Updates");
const QString kLogging = QStringLiteral("Logging");
const QString kNetwork = QStringLiteral("Network");
const QString kSecurity = QStringLiteral("Security");
// Autoupdate and Enable logging store their state as these two words. The Show Windows and Audit
// keys use ReadBool's own default spelling instead.
const QString kEnabled = QStringLiteral("Enabled");
const QString kDisabled = QStringLiteral("Disabled");

// BindKey(3) gives "BindToIP3". Numbering starts at 1, matching the loops in BindAddresses and
// SetBindAddresses.
QString BindKey(int n) {
    return QStringLiteral("BindToIP") + QString::number(n);
}

// The error text goes only to the log, and callers pass the bool on to their own callers.
bool SaveOrReport(const IniFile& ini) {
    QString error;
    if (ini.Save(&error))
        return true;
    qCWarning(lcSettings) << "cannot write" << ini.Path() << error;
    return false;
}
} // namespace

// Only the path is built here and nothing is read, so construction cannot fail on a bad or missing
// file.
ServerSettings::ServerSettings(const QString& configDir)
    : path_(QDir(configDir).filePath(QLatin1String(FileName))) {}

QString ServerSettings::ReadProblem() const {
    return IniFile::ReadProblem(path_);
}

// The file counts as initialised only when Init is exactly "TRUE". Any other value, or no value,
// rewrites all seven keys below and overwrites what they held.
bool ServerSettings::ApplyFirstStartDefaults() {
    IniFile ini(path_);
    if (!ini.LoadError().isEmpty())
        return false; // the defaults stay in memory; the file stays as it is
    if (ini.ReadString(kServer, QStringLiteral("Init")) == QLatin1String("TRUE"))
        return true;
    // Init is saved in the same write as the defaults, so a failed save leaves Init unset and the
    // next start tries again.
    ini.WriteString(kServer, QStringLiteral("Init"), QStringLiteral("TRUE"));
    ini.WriteString(kWindows, QStringLiteral("NetworkMonitor"), QStringLiteral("FALSE"));
    ini.WriteString(kWindows, QStringLiteral("CommunicationMonitor"), QStringLiteral("FALSE"));
    ini.WriteString(kUpdates, QStringLiteral("Autoupdate"), kDisabled);
    ini.WriteString(kLogging, QStringLiteral("Enable logging"), kDisabled);
    ini.WriteString(kLogging, QStringLiteral("SyslogIP"), QStringLiteral("0.0.0.0"));
    // Only BindToIP1 is seeded, so the first bind list holds just the loopback address.
    ini.WriteString(kNetwork, BindKey(1), QStringLiteral("127.0.0.1"));
    return SaveOrReport(ini);
}

bool ServerSettings::ShowNetworkMonitor() const {
    return IniFile(path_).ReadBool(kWindows, QStringLiteral("NetworkMonitor"), false);
}

bool ServerSettings::ShowCommunicationMonitor() const {
    return IniFile(path_).ReadBool(kWindows, QStringLiteral("CommunicationMonitor"), false);
}

// The file is reloaded before the write, so keys changed elsewhere since the last call survive.
// Only this one key changes.
bool ServerSettings::SetShowNetworkMonitor(bool on) {
    IniFile ini(path_);
    ini.WriteBool(kWindows, QStringLiteral("NetworkMonitor"), on);
    return SaveOrReport(ini);
}

bool ServerSettings::SetShowCommunicationMonitor(bool on) {
    IniFile ini(path_);
    ini.WriteBool(kWindows, QStringLiteral("CommunicationMonitor"), on);
    return SaveOrReport(ini);
}

bool ServerSettings::AutoUpdate() const {
    return IniFile(path_).ReadBool(kUpdates, QStringLiteral("Autoupdate"), false, kEnabled,
                                   kDisabled);
}

bool ServerSettings::SetAutoUpdate(bool on) {
    IniFile ini(path_);
    ini.WriteBool(kUpdates, QStringLiteral("Autoupdate"), on, kEnabled, kDisabled);
    return SaveOrReport(ini);
}

QString ServerSettings::UpdateServer() const {
    return IniFile(path_).ReadString(kUpdates, QStringLiteral("UpdateServer"));
}

bool ServerSettings::SyslogEnabled() const {
    return IniFile(path_).ReadBool(kLogging, QStringLiteral("Enable logging"), false, kEnabled,
                                   kDisabled);
}

QString ServerSettings::SyslogIP() const {
    return IniFile(path_).ReadString(kLogging, QStringLiteral("SyslogIP"),
                                     QStringLiteral("0.0.0.0"));
}

// The stored value must be in 1..65535. For example 8514 is kept, while 0, -3 or 70000 give 514.
quint16 ServerSettings::SyslogPort() const {
    const int port = IniFile(path_).ReadInteger(kLogging, QStringLiteral("SyslogPort"), 514);
    return (port > 0 && port <= 65535) ? quint16(port) : quint16(514);
}

bool ServerSettings::SetSyslog(bool enabled, const QString& address) {
    IniFile ini(path_);
    ini.WriteBool(kLogging, QStringLiteral("Enable logging"), enabled, kEnabled, kDisabled);
    ini.WriteString(kLogging, QStringLiteral("SyslogIP"), address);
    return SaveOrReport(ini);
}

QStringList ServerSettings::BindAddresses() const {
    IniFile ini(path_);
    if (!ini.LoadError().isEmpty())
        return {QStringLiteral("127.0.0.1")}; // the first start's binding
    QStringList out;
    for (int n = 1; n <= MaxBindings; ++n) {
        const QString v = ini.ReadString(kNetwork, BindKey(n), QStringLiteral("---"));
        if (v != QLatin1String("---"))
            out << v;
    }
    return out;
}

bool ServerSettings::SetBindAddresses(const QStringList& addresses) {
    IniFile ini(path_);
    // Three addresses write keys 1..3 and delete keys 4..255, so a shorter list leaves no stale
    // bindings. An empty list deletes them all, and entries past the 255th are not written.
    for (int n = 1; n <= MaxBindings; ++n) {
        if (n <= addresses.size())
            ini.WriteString(kNetwork, BindKey(n), addresses[n - 1]);
        else
            ini.DeleteKey(kNetwork, BindKey(n));
    }
    return SaveOrReport(ini);
}

QString ServerSettings::DefaultComport() const {
    return IniFile(path_).ReadString(kServer, QStringLiteral("DefaultComport"),
                                     QStringLiteral("COM1"));
}

bool ServerSettings::SetDefaultComport(const QString& port) {
    IniFile ini(path_);
    ini.WriteString(kServer, QStringLiteral("DefaultComport"), port);
    return SaveOrReport(ini);
}

// A file that could not be read may hold a word of the site's own: the
// built-in one must not open the door meanwhile.
QString ServerSettings::MasterWord() const {
    const IniFile ini(path_);
    if (!ini.LoadError().isEmpty())
        return {};
    // A readable file without the key yields the built-in default from the header.
    return ini.ReadString(kSecurity, QStringLiteral("MasterWord"),
                          QLatin1String(DefaultMasterWord));
}

QString ServerSettings::ServiceCode() const {
    const IniFile ini(path_);
    if (!ini.LoadError().isEmpty())
        return {};
    return ini.ReadString(kSecurity, QStringLiteral("ServiceCode"),
                          QLatin1String(DefaultServiceCode));
}

// A site that requires the audit may have said so in a file that cannot be
// read now: writes are then refused rather than let through unrecorded.
bool ServerSettings::AuditRequired() const {
    const IniFile ini(path_);
    if (!ini.LoadError().isEmpty())
        return true;
    // A readable file without [Audit] Required means the audit is not required.
    return ini.ReadBool(QStringLiteral("Audit"), QStringLiteral("Required"), false);
}

} // namespace lmt::server
