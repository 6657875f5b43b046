#pragma once

#include <core/ClientConnection.h>
#include <core/LoginBackoff.h>
#include <core/SerialEngine.h>

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

class QTcpServer;

namespace lmt::server {

class AuditTrail;
class MonitorHub;
class PasswordStore;

// The TCP side of the server: listens on the bound addresses, greets or
// refuses, keeps the client list, and delivers limiter messages and protocol
// lines to the clients the engine names. Three clients at most hold rights
// (a client place); connections still on their way in (no rights yet: the
// handshake or the password step) hold none, so reconnecting without logging
// in cannot keep a client out. Their number is bounded per address and in
// all, the local address included.
class ClientHub : public QObject, public ClientSink, public SessionContext {
    Q_OBJECT
public:
    static constexpr int MaxClients = 3;
    static constexpr int MaxPendingPerAddress = MaxClients;
    static constexpr int MaxPending = 4 * MaxClients;

    ClientHub(SerialEngine& engine, PasswordStore& passwords, MonitorHub& monitors,
              QObject* parent = nullptr);
    ~ClientHub() override;

    void SetMasterWord(const QString& word) { masterWord_ = word; }
    void SetLimits(const ClientConnection::Limits& limits) { limits_ = limits; }
    void SetBackoff(LoginBackoff::Policy policy) { backoff_ = LoginBackoff(policy); }
    // Logins, refusals, the end of audited sessions and every write go there.
    void SetAudit(AuditTrail* audit) { audit_ = audit; }
    LoginBackoff& Backoff() { return backoff_; }

    // Listens on every address at port; true when all of them listen (else
    // none does). Without addresses the server stays inactive.
    bool Activate(const QList<QHostAddress>& addresses, quint16 port);
    // Stops listening and drops every client.
    void Deactivate();
    // Stops listening; connected clients stay (shutdown says goodbye to them).
    void StopListening();
    bool Active() const { return active_; }
    QList<QHostAddress> Bindings() const { return bindings_; }
    quint16 Port() const { return port_; }
    QString LastError() const { return lastError_; }

    // Connections still open.
    int ConnectedClients() const;
    // Open connections that hold rights, each in one of the MaxClients places.
    int ClientsWithPlace() const;
    QList<ClientConnection*> Clients() const { return clients_; }

    // Shutdown: "Server shutdown... BYE" to every client, then close each.
    void SayGoodbye();

    // ClientSink
    void SendToNetworkClients(const LimiterMessage& message) override;
    void SendToNetworkClient(const LimiterMessage& message, ClientId client) override;
    void SendToNetworkClientsProtocol(const QString& line) override;

    // SessionContext
    QString StatusLine() const override;
    int ClientCount() const override { return ConnectedClients(); }
    const PasswordStore& Passwords() const override { return passwords_; }
    QString MasterWord() const override { return masterWord_; }
    bool ServiceMode() const override;
    int FindFreeTXMessageSlot(Origin origin) override;
    void CommitTxSlot(int slot, const LimiterMessage& message, Origin origin,
                      ClientId requester) override;
    void NetworkMonitor(int level, const QString& text) override;
    qint64 GuessDelayMs(const QString& peer) override { return backoff_.DelayMs(peer); }
    void GuessFailed(const QString& peer) override { backoff_.Failed(peer); }
    bool ClientPlaceFree(ClientId self) const override;
    void AuditEvent(const QString& event, const QString& peer, const QString& rights,
                    const QString& slot, const QJsonObject& details) override;
    bool AuditFrame(const QString& peer, const QString& rights, const QString& slot,
                    const LimiterMessage& message) override;
    bool WritesHeld() const override;

Q_SIGNALS:
    // The number of connected clients changed.
    void ClientsChanged(int count);
    // A connection was greeted (peer: its dotted address).
    void ClientAccepted(const QString& peer);
    // A connection was refused: all places taken, or a login from its
    // address is still pending.
    void ClientRefused(const QString& peer, const QString& reason);
    // A client's frame line was queued for the limiter (service counters).
    void ClientMessageQueued(lmt::server::ClientId client, const lmt::LimiterMessage& message);
    // All connections are closed after SayGoodbye (or none was open).
    void AllClosed();

private:
    void OnNewConnection(QTcpServer* server);
    // Why a new connection from peer is refused; empty when it may come in.
    QString RefusalReason(const QString& peer) const;
    void OnClosed(ClientConnection* connection);
    void OnSlotFreed();

    SerialEngine& engine_;
    PasswordStore& passwords_;
    MonitorHub& monitors_;
    AuditTrail* audit_ = nullptr;
    QString masterWord_;
    ClientConnection::Limits limits_;
    LoginBackoff backoff_;
    QList<QTcpServer*> servers_;
    QList<QHostAddress> bindings_;
    quint16 port_ = 0;
    bool active_ = false;
    QString lastError_;
    QList<ClientConnection*> clients_;
    qsizetype retryStart_ = 0; // who looks first when a slot frees
    ClientId nextId_ = 0;
};

} // namespace lmt::server
