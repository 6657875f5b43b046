/*
 * Builds the server's services and runs the server from start to shutdown. Construction wires them
 * together: the serial engine feeds the client hub, the serial number service, the firmware
 * session, the update service and telemetry, and the audit trail watches the engine and is handed
 * to the services that write. Start reads the settings, opens the audit, loads the passwords,
 * brings up the network servers on the configured local addresses, opens a serial port and only
 * then starts the engine, updates and telemetry. Shutdown stops those, says goodbye to the
 * clients, and ends with a single ShutdownComplete once every connection has closed or a grace
 * timer runs out.
 */
#include "Server.h"

#include "Prompts.h"
#include "SerialLine.h"
#include <core/ClientHub.h>
#include <core/Discovery.h>
#include <core/FirmwareSession.h>
#include <core/MonitorHub.h>
#include <core/PasswordStore.h>
#include <core/SerialNumberService.h>
#include <core/ServerSettings.h>
#include <core/SyslogSender.h>
#include <core/UpdateService.h>
#include <core/audit/AuditTrail.h>
#include <core/telemetry/Telemetry.h>
#include <core/telemetry/TelemetrySettings.h>

#include <Clock.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QTimer>

Q_LOGGING_CATEGORY(lcServer, "lmt.server")

namespace lmt::server {

// Each service takes references to those built before it in this list.
Server::Server(ServerOptions options, SerialLine& line, Prompts& prompts, QObject* parent)
    : QObject(parent), options_(std::move(options)), line_(line), prompts_(prompts),
      passwords_(std::make_unique<PasswordStore>()), monitors_(new MonitorHub(this)),
      syslog_(new SyslogSender(this)),
      engine_(new SerialEngine(line, *monitors_, options_.timing, this)),
      serials_(new SerialNumberService(*engine_, this)),
      hub_(new ClientHub(*engine_, *passwords_, *monitors_, this)),
      discovery_(new Discovery(*monitors_, this)),
      firmware_(new FirmwareSession(*engine_, prompts, this)) {
    // The config directory must be settled before the settings are built from it.
    if (options_.configDir.isEmpty())
        options_.configDir = QCoreApplication::applicationDirPath();
    settings_ = std::make_unique<ServerSettings>(options_.configDir);
    updates_ = new UpdateService(*engine_, *serials_, *monitors_, *settings_,
                                 SystemClock::Instance(), this);
    telemetry_ = new Telemetry(*engine_, *serials_, *hub_, *firmware_, *monitors_,
                               SystemClock::Instance(), this);
    // The default password file lies in the current working directory, not in the config
    // directory.
    if (options_.passwordFile.isEmpty())
        options_.passwordFile = QDir::current().filePath(QStringLiteral("LMT9.SPF"));
    monitors_->SetSyslog(syslog_);
    engine_->SetClientSink(hub_);
    audit_ = new AuditTrail(*monitors_, SystemClock::Instance(), this);
    // Everything the engine sends is watched by the audit trail.
    audit_->Observe(*engine_);
    // Each audited write also goes out on the telemetry's event topic (when
    // MQTT is on): the fleet sees who changed which venue, and what.
    connect(audit_, &AuditTrail::SettingsWritten, telemetry_,
            [this](const AuditRecord& record, const QString& what) {
                telemetry_->PublishEvent(QStringLiteral("settings_written"),
                                         {{QStringLiteral("peer"), record.peer},
                                          {QStringLiteral("change"), what},
                                          {QStringLiteral("audit_seq"), record.seq}});
            });
    hub_->SetAudit(audit_);
    serials_->SetAudit(audit_);
    firmware_->SetAudit(audit_);
    hub_->SetLimits(options_.limits);
    connect(engine_, &SerialEngine::LinkConnected, this,
            [this](const QString& port) { settings_->SetDefaultComport(port); });
    connect(hub_, &ClientHub::AllClosed, this, [this] {
        // AllClosed ends the program only once Shutdown has begun.
        if (shuttingDown_)
            FinishShutdown();
    });
}

Server::~Server() = default;

QStringList Server::LocalAddresses() const {
    // Only IPv4 addresses are listed, without duplicates, and the loopback address is always
    // added.
    QStringList out;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !out.contains(a.toString()))
            out << a.toString();
    if (!out.contains(QStringLiteral("127.0.0.1")))
        out << QStringLiteral("127.0.0.1");
    return out;
}

QList<QHostAddress> Server::UsableBindings(const QStringList& configured) const {
    const QStringList local = LocalAddresses();
    QList<QHostAddress> out;
    // Configured addresses are compared to the local ones as text and keep their configured order;
    // duplicates are dropped.
    for (const QString& a : configured)
        if (local.contains(a) && !out.contains(QHostAddress(a)))
            out << QHostAddress(a);
    return out;
}

void Server::ActivateServers(const QList<QHostAddress>& bindings, const QStringList& configured) {
    // With no usable binding the hub is not activated, so it stays inactive unless it was already
    // active.
    if (!bindings.isEmpty())
        hub_->Activate(bindings, options_.netPort);
    offlineReason_.clear();
    if (hub_->Active()) {
        discovery_->Activate(bindings, options_.netPort);
    } else {
        // The reason names the first cause that applies: nothing is configured, no configured
        // address belongs to this computer, or the hub's own error.
        if (configured.isEmpty())
            offlineReason_ =
                QStringLiteral("no BindToIP address in [Network] of ") + settings_->Path();
        else if (bindings.isEmpty())
            offlineReason_ =
                QStringLiteral("no BindToIP address (%1) is an address of this computer")
                    .arg(configured.join(QStringLiteral(", ")));
        else
            offlineReason_ = hub_->LastError();
        monitors_->AddNetworkLine(0, QStringLiteral("! Server offline: ") + offlineReason_);
    }
    Q_EMIT ServerStatusChanged(ServerStatus());
}

void Server::ReportUnreadableSettings() {
    const QString problem = settings_->ReadProblem();
    // An empty problem means the settings were read without trouble.
    if (problem.isEmpty())
        return;
    const QString text =
        QStringLiteral("%1 could not be read (%2). The server runs with the built-in settings and "
                       "without a master word, and leaves the file as it is.")
            .arg(settings_->Path(), problem);
    monitors_->AddNetworkLine(0, QStringLiteral("! ") + text);
    prompts_.Warning(QStringLiteral("Settings"), text);
}

bool Server::Start() {
    ReportUnreadableSettings();
    settings_->ApplyFirstStartDefaults();
    hub_->SetMasterWord(settings_->MasterWord());
    // The audit must be open before the first record is written.
    audit_->Open(options_.configDir, settings_->AuditRequired());
    audit_->RecordLocal(QStringLiteral("server_start"),
                        {{QStringLiteral("version"), QStringLiteral(LMT_VERSION)},
                         {QStringLiteral("audit_required"), audit_->Required()}});

    if (settings_->SyslogEnabled()) {
        syslog_->SetDestination(QHostAddress(settings_->SyslogIP()), settings_->SyslogPort());
        syslog_->SetEnabled(true);
        syslog_->LogMessage(QStringLiteral("Starting LMT9 server"));
    } else {
        syslog_->SetEnabled(false);
    }

    const QStringList configured = settings_->BindAddresses();
    const QList<QHostAddress> bindings = UsableBindings(configured);
    // The passwords are loaded before the network servers are activated.
    passwords_->Load(options_.passwordFile);
    ActivateServers(bindings, configured);

    // Explicitly given ports take precedence over the enumerated ones.
    engine_->SetPortList(options_.ports.isEmpty() ? EnumerateSerialPorts() : options_.ports);
    // When no port opens, the stop is recorded, the network servers come down, the user is told,
    // and false tells the caller to end.
    if (!engine_->OpenFirstPort()) {
        audit_->RecordLocal(QStringLiteral("server_stop"),
                            {{QStringLiteral("reason"), QStringLiteral("no serial port opens")}});
        hub_->Deactivate();
        discovery_->Deactivate();
        Q_EMIT ServerStatusChanged(ServerStatus());
        prompts_.Error(QStringLiteral("Error"),
                       QStringLiteral("No comport available for the LMT server.\rThe program will "
                                      "now terminate!"));
        return false;
    }
    // Every start begins outside service mode.
    engine_->SetServiceMode(false);
    engine_->Start();
    updates_->Start();
    telemetry_->Start(TelemetrySettings::Read(settings_->Path()), hub_->Bindings());
    return true;
}

void Server::Shutdown() {
    // Repeated calls do nothing.
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    // The broker hears "offline" before the link goes.
    telemetry_->Stop();
    engine_->Stop();
    updates_->Stop();
    // A client that never reads its goodbye does not hold the program.
    QTimer::singleShot(options_.limits.closeGraceMs + 500, this, [this] {
        hub_->Deactivate();
        FinishShutdown();
    });
    // The last connection to close ends the shutdown (at once when none is open).
    hub_->SayGoodbye();
    syslog_->LogMessage(QStringLiteral("LMT9 server shutdown"));
    syslog_->SetEnabled(false);
    discovery_->Deactivate();
    hub_->StopListening();
    Q_EMIT ServerStatusChanged(ServerStatus());
}

void Server::FinishShutdown() {
    // Guards against being reached from both AllClosed and the timer.
    if (shutdownDone_)
        return;
    shutdownDone_ = true;
    audit_->RecordLocal(QStringLiteral("server_stop"));
    Q_EMIT ShutdownComplete();
}

QString Server::ServerStatus() const {
    return hub_->Active() ? QStringLiteral("Online") : QStringLiteral("Offline");
}

QString Server::ApplyBindings(const QStringList& addresses) {
    // The list comparison is order-sensitive, so reordering the same addresses is also recorded.
    if (addresses != settings_->BindAddresses())
        audit_->RecordLocal(QStringLiteral("bindings_changed"),
                            {{QStringLiteral("addresses"), QJsonArray::fromStringList(addresses)}});
    settings_->SetBindAddresses(addresses);
    QList<QHostAddress> bindings;
    // Unlike Start, these addresses are not filtered against the local ones; a failed bind appears
    // in the returned error.
    for (const QString& a : addresses)
        bindings << QHostAddress(a);
    hub_->Deactivate();
    discovery_->Deactivate();
    ActivateServers(bindings, addresses);
    telemetry_->Rebind(hub_->Bindings());
    // The limiter logs in again on the current port.
    engine_->RestartSearch();
    // An empty string means the hub is active.
    return hub_->Active() ? QString() : hub_->LastError();
}

void Server::ApplySyslog(bool enabled, const QString& address) {
    QString clean = address;
    // All spaces are removed before the address is compared and stored.
    clean.remove(QLatin1Char(' '));
    if (enabled != settings_->SyslogEnabled() || clean != settings_->SyslogIP())
        audit_->RecordLocal(QStringLiteral("syslog_changed"),
                            {{QStringLiteral("enabled"), enabled},
                             {QStringLiteral("address"), audit::Bounded(clean, 64)}});
    settings_->SetSyslog(enabled, clean);
    // The sender is switched off, repointed and switched on again only when it is enabled and the
    // address has changed; the port comes from the settings.
    if (enabled && QHostAddress(clean) != syslog_->Address()) {
        syslog_->SetEnabled(false);
        syslog_->SetDestination(QHostAddress(clean), settings_->SyslogPort());
        syslog_->SetEnabled(true);
    }
}

void Server::SetServiceMode(bool on) {
    // Service mode is recorded only when it actually changes.
    if (on != engine_->ServiceMode())
        audit_->RecordLocal(QStringLiteral("service_mode"), {{QStringLiteral("on"), on}});
    engine_->SetServiceMode(on);
}

bool Server::SavePasswords(const QStringList& readOnly, const QStringList& readWrite,
                           QString* error) {
    // Empty entries are dropped and the lists are sorted, so reordering alone does not count as a
    // change.
    const auto entries = [](const QList<QByteArray>& list) {
        QStringList out;
        for (const QByteArray& e : list)
            if (!e.isEmpty())
                out << QString::fromLatin1(e);
        out.sort();
        return out;
    };
    const QStringList oldReadOnly = entries(passwords_->ReadOnly());
    const QStringList oldReadWrite = entries(passwords_->ReadWrite());
    // On failure the store fills in error, and no record is written.
    if (!passwords_->Save(options_.passwordFile, readOnly, readWrite, error))
        return false;
    // Which lists changed and how many entries they hold; never the passwords.
    const QStringList newReadOnly = entries(passwords_->ReadOnly());
    const QStringList newReadWrite = entries(passwords_->ReadWrite());
    // The record holds only the counts and which lists changed.
    if (newReadOnly != oldReadOnly || newReadWrite != oldReadWrite)
        audit_->RecordLocal(QStringLiteral("passwords_saved"),
                            {{QStringLiteral("read_only"), int(newReadOnly.size())},
                             {QStringLiteral("read_write"), int(newReadWrite.size())},
                             {QStringLiteral("read_only_changed"), newReadOnly != oldReadOnly},
                             {QStringLiteral("read_write_changed"), newReadWrite != oldReadWrite}});
    return true;
}

} // namespace lmt::server
