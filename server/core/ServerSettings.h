#pragma once

#include <QString>
#include <QStringList>

namespace lmt::server {

// LMT9Server.ini in the program's folder. Every call opens the file, reads or
// writes the keys it needs and closes it again, so the windows, the engine
// and an operator editing the file never hold stale copies.
class ServerSettings {
public:
    static constexpr const char* FileName = "LMT9Server.ini";
    static constexpr int MaxBindings = 255;
    // The master word lets a client in with full rights; a setting whose
    // default is this built-in value. It is never shown or logged.
    static constexpr const char* DefaultMasterWord = "Lm9#Relay!7";
    // The code word typed on the main window that switches service mode on;
    // [Security] ServiceCode, default this built-in value. Never shown or logged.
    static constexpr const char* DefaultServiceCode = "S3rv!ce#LMT9";

    explicit ServerSettings(const QString& configDir);

    const QString& Path() const { return path_; }

    // Why the file could not be read; empty when it was read or is missing.
    // While it cannot be read, every key takes its first-start default, there
    // is no master word and no service code, and nothing is written to it.
    QString ReadProblem() const;

    // First start (Init not "TRUE"): writes Init and the six defaults.
    // Returns false when the file could not be written.
    bool ApplyFirstStartDefaults();

    bool ShowNetworkMonitor() const;
    bool ShowCommunicationMonitor() const;
    bool SetShowNetworkMonitor(bool on);
    bool SetShowCommunicationMonitor(bool on);

    bool AutoUpdate() const;
    bool SetAutoUpdate(bool on);
    // [Updates] UpdateServer: the update server's base URL; empty: the built-in one.
    QString UpdateServer() const;

    bool SyslogEnabled() const;
    QString SyslogIP() const;
    quint16 SyslogPort() const; // [Logging] SyslogPort, 514 when missing
    bool SetSyslog(bool enabled, const QString& address);

    // BindToIP1 ... BindToIP255, in number order, "---" and missing skipped.
    QStringList BindAddresses() const;
    // Writes BindToIP1.. in order and deletes the higher-numbered keys.
    bool SetBindAddresses(const QStringList& addresses);

    QString DefaultComport() const;
    bool SetDefaultComport(const QString& port);

    QString MasterWord() const;
    QString ServiceCode() const;

    // [Audit] Required=TRUE: writes are refused while the audit log cannot be
    // written (default FALSE: they are relayed and the problem is reported).
    bool AuditRequired() const;

private:
    QString path_;
};

} // namespace lmt::server
