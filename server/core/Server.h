#pragma once

#include <core/ClientConnection.h>
#include <core/SerialEngine.h>

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace lmt {
class Prompts;
class SerialLine;
} // namespace lmt

namespace lmt::server {

class AuditTrail;
class ClientHub;
class Discovery;
class FirmwareSession;
class MonitorHub;
class PasswordStore;
class SerialNumberService;
class ServerSettings;
class SyslogSender;
class Telemetry;
class UpdateService;

struct ServerOptions {
    QString configDir;       // folder of LMT9Server.ini
    QString passwordFile;    // LMT9.SPF; empty: in the working folder
    QStringList ports;       // serial ports in search order; empty: the system's
    quint16 netPort = 10001; // TCP and UDP
    EngineTiming timing;
    ClientConnection::Limits limits;
};

// lmtserver without its windows: reads LMT9Server.ini, starts syslog, binds
// the TCP and UDP servers, loads the password store, opens the first serial
// port that opens and starts the serial engine; and shuts all of it down in
// order. Windows and the headless printer observe its parts.
class Server : public QObject {
    Q_OBJECT
public:
    // line: the serial port the engine uses (QtSerialLine in the program).
    Server(ServerOptions options, SerialLine& line, Prompts& prompts, QObject* parent = nullptr);
    ~Server() override;

    // The start-up sequence. False when no serial port opens: the servers
    // are deactivated and the error has been shown through Prompts.
    bool Start();
    // Goodbye to every client, "LMT9 server shutdown" to syslog, servers
    // off, port closed. ShutdownComplete follows once the clients are gone
    // (at most a moment later).
    void Shutdown();

    // "Online" while the TCP server listens, else "Offline".
    QString ServerStatus() const;
    // Why the server is offline (empty while online).
    QString OfflineReason() const { return offlineReason_; }
    QStringList LocalAddresses() const; // the machine's IPv4 addresses and 127.0.0.1
    // Writes the addresses as BindToIP1.., rebinds TCP and UDP to them (port
    // as before) and sets the link back to searching. Returns the TCP error
    // text, empty on success.
    QString ApplyBindings(const QStringList& addresses);
    // Syslog settings as the settings window applies them.
    void ApplySyslog(bool enabled, const QString& address);
    // Service mode: raw monitor lines, bootloader probe, serial number.
    void SetServiceMode(bool on);

    // Saves new password lists to LMT9.SPF and uses them at once.
    bool SavePasswords(const QStringList& readOnly, const QStringList& readWrite,
                       QString* error = nullptr);
    QString PasswordFile() const { return options_.passwordFile; }

    SerialEngine& Engine() { return *engine_; }
    SerialNumberService& SerialNumbers() { return *serials_; }
    ClientHub& Clients() { return *hub_; }
    MonitorHub& Monitors() { return *monitors_; }
    SyslogSender& Syslog() { return *syslog_; }
    PasswordStore& Passwords() { return *passwords_; }
    ServerSettings& Settings() { return *settings_; }
    Discovery& Discover() { return *discovery_; }
    FirmwareSession& Firmware() { return *firmware_; }
    UpdateService& Updates() { return *updates_; }
    AuditTrail& Audit() { return *audit_; }
    // MQTT, the live page and the metrics ([Telemetry]); off unless configured.
    Telemetry& TelemetryService() { return *telemetry_; }
    const ServerOptions& Options() const { return options_; }

Q_SIGNALS:
    void ServerStatusChanged(const QString& status);
    void ShutdownComplete();

private:
    QList<QHostAddress> UsableBindings(const QStringList& configured) const;
    void ActivateServers(const QList<QHostAddress>& bindings, const QStringList& configured);
    void ReportUnreadableSettings();
    void FinishShutdown();

    ServerOptions options_;
    SerialLine& line_;
    Prompts& prompts_;
    std::unique_ptr<ServerSettings> settings_;
    std::unique_ptr<PasswordStore> passwords_;
    MonitorHub* monitors_;
    SyslogSender* syslog_;
    SerialEngine* engine_;
    SerialNumberService* serials_;
    ClientHub* hub_;
    Discovery* discovery_;
    FirmwareSession* firmware_;
    UpdateService* updates_ = nullptr;
    AuditTrail* audit_ = nullptr;
    Telemetry* telemetry_ = nullptr;
    QString offlineReason_;
    bool shuttingDown_ = false;
    bool shutdownDone_ = false;
};

} // namespace lmt::server
