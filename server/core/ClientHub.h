#pragma once

#include "ClientConnection.h"
#include "LoginBackoff.h"
#include "SerialEngine.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

class QTcpServer;

namespace lmt::server {

class MonitorHub;
class PasswordStore;

// The TCP side of the server: listens on the bound addresses, greets or
// refuses (at most three clients), keeps the client list, and delivers
// limiter messages and protocol lines to the clients the engine names.
class ClientHub : public QObject, public ClientSink, public SessionContext {
    Q_OBJECT
public:
    static constexpr int MaxClients = 3;

    ClientHub(SerialEngine& engine, PasswordStore& passwords, MonitorHub& monitors,
              QObject* parent = nullptr);
    ~ClientHub() override;

    void SetMasterWord(const QString& word) { masterWord_ = word; }
    void SetLimits(const ClientConnection::Limits& limits) { limits_ = limits; }
    void SetBackoff(LoginBackoff::Policy policy) { backoff_ = LoginBackoff(policy); }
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
    bool LoginPendingFrom(const QString& peer) const;
    void OnClosed(ClientConnection* connection);
    void OnSlotFreed();

    SerialEngine& engine_;
    PasswordStore& passwords_;
    MonitorHub& monitors_;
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
