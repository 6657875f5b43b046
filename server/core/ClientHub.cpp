/*
 * Accepts TCP clients on one or more addresses and keeps one ClientConnection per socket in
 * clients_. The hub serves as their sessions' SessionContext: slot calls go to the SerialEngine,
 * audit calls to an optional AuditTrail, and monitor lines to the MonitorHub. Admission counts
 * clients that hold a place (open, logged in, with read right) against MaxClients, and it also
 * bounds logins still pending, overall and per address. Limiter frames go out to clients with read
 * right. When the engine frees a transmit slot, waiting connections retry in a rotating order.
 * Closed connections leave through the queued Closed signal and are deleted later.
 */
#include "ClientHub.h"

#include "Frame.h"
#include <core/MonitorHub.h>
#include <core/audit/AuditTrail.h>

#include <QLoggingCategory>
#include <QTcpServer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHub, "lmt.server.hub")

namespace lmt::server {

namespace {
// IPv4 addresses carried as IPv6 are shown in dotted form; the text is cut to 25 characters.
QString PeerText(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return (ok ? QHostAddress(v4).toString() : address.toString()).left(25);
}
} // namespace

ClientHub::ClientHub(SerialEngine& engine, PasswordStore& passwords, MonitorHub& monitors,
                     QObject* parent)
    : QObject(parent), engine_(engine), passwords_(passwords), monitors_(monitors) {
    connect(&engine_, &SerialEngine::TxSlotFreed, this, &ClientHub::OnSlotFreed);
}

ClientHub::~ClientHub() {
    // Cutting the signals keeps a connection that closes during teardown from reaching OnClosed on
    // a hub being destroyed.
    for (ClientConnection* c : clients_)
        c->disconnect(this);
}

// Existing listeners are closed and clients aborted first. An empty address list returns false
// with no error text. A failed listen closes every server already opened and returns false, with
// lastError_ naming the address.
bool ClientHub::Activate(const QList<QHostAddress>& addresses, quint16 port) {
    Deactivate();
    bindings_ = addresses;
    port_ = port;
    lastError_.clear();
    if (addresses.isEmpty())
        return false;
    for (const QHostAddress& address : addresses) {
        auto* server = new QTcpServer(this);
        // The backlog is MaxClients + 2, so refused peers can still be taken off the queue and
        // told why.
        server->setMaxPendingConnections(MaxClients + 2);
        if (!server->listen(address, port)) {
            lastError_ = address.toString() + QStringLiteral(": ") + server->errorString();
            qCInfo(lcHub) << "cannot listen on" << lastError_;
            delete server;
            for (QTcpServer* s : servers_)
                delete s;
            servers_.clear();
            return false;
        }
        connect(server, &QTcpServer::newConnection, this,
                [this, server] { OnNewConnection(server); });
        servers_ << server;
    }
    active_ = true;
    return true;
}

void ClientHub::Deactivate() {
    StopListening();
    for (ClientConnection* c : clients_)
        c->Abort();
}

void ClientHub::StopListening() {
    for (QTcpServer* s : servers_) {
        s->close();
        // deleteLater, since a server may be inside its own signal when this runs.
        s->deleteLater();
    }
    servers_.clear();
    active_ = false;
}

int ClientHub::ConnectedClients() const {
    int n = 0;
    for (const ClientConnection* c : clients_)
        n += c->IsOpen() ? 1 : 0;
    return n;
}

namespace {
bool HoldsPlace(const ClientConnection* c) {
    return c->IsOpen() && c->Session().LoggedIn() && c->Session().ReadRight();
}
} // namespace

int ClientHub::ClientsWithPlace() const {
    return int(std::count_if(clients_.begin(), clients_.end(), HoldsPlace));
}

bool ClientHub::ClientPlaceFree(ClientId self) const {
    int others = 0;
    for (const ClientConnection* c : clients_)
        others += HoldsPlace(c) && c->Id() != self ? 1 : 0;
    // The asking client is left out, so its own place does not count against it.
    return others < MaxClients;
}

QString ClientHub::RefusalReason(const QString& peer) const {
    if (ClientsWithPlace() >= MaxClients)
        return QStringLiteral("all client places are taken");
    // Connections on their way in hold no place, but each costs a socket and
    // timers: a bounded number, and no address may take them all.
    int pending = 0;
    int fromPeer = 0;
    for (const ClientConnection* c : clients_) {
        // A connection that is open but holds no place counts as pending. This includes a
        // logged-in session without read right.
        if (!c->IsOpen() || HoldsPlace(c))
            continue;
        ++pending;
        fromPeer += c->Peer() == peer ? 1 : 0;
    }
    // The per-address limit is tested before the overall one, so its message is the one reported.
    if (fromPeer >= MaxPendingPerAddress)
        return QStringLiteral("%1 logins from this address are still pending").arg(fromPeer);
    if (pending >= MaxPending)
        return QStringLiteral("%1 logins are still pending").arg(pending);
    return {};
}

void ClientHub::OnNewConnection(QTcpServer* server) {
    // Takes every queued connection, since one signal may stand for several.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        const QString peer = PeerText(socket->peerAddress());
        if (const QString why = RefusalReason(peer); !why.isEmpty()) {
            // A full server refuses a fourth client without a word to the
            // monitor; a refusal for pending logins says why.
            if (ClientsWithPlace() < MaxClients)
                NetworkMonitor(1, QStringLiteral("! ") + peer + QStringLiteral(": ") + why +
                                      QStringLiteral("; connection refused"));
            // The reason is chosen again from whether the places are full. The socket below gets
            // the same line for both reasons.
            Q_EMIT ClientRefused(peer, ClientsWithPlace() >= MaxClients
                                           ? QStringLiteral("all places taken")
                                           : QStringLiteral("login pending"));
            socket->write("Maximum number of allowed clients is connected\r\n");
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The socket deletes itself on disconnect; a peer that does not close is aborted after
            // closeGraceMs.
            QTimer::singleShot(limits_.closeGraceMs, socket, [socket] { socket->abort(); });
            continue;
        }
        socket->write("LUMOR LMT9 communications server\r\n");
        auto* connection = new ClientConnection(socket, ++nextId_, peer, *this, limits_, this);
        connect(connection, &ClientConnection::Closed, this, &ClientHub::OnClosed);
        clients_ << connection;
        NetworkMonitor(0, QStringLiteral("Connecting from ") + peer + QLatin1Char(':') +
                              QString::number(socket->peerPort()));
        Q_EMIT ClientAccepted(peer);
        Q_EMIT ClientsChanged(ConnectedClients());
    }
}

void ClientHub::OnClosed(ClientConnection* connection) {
    // A connection that is unknown or already removed is ignored.
    if (!clients_.removeOne(connection))
        return;
    NetworkMonitor(0, QStringLiteral("Disconnected from ") + connection->Peer());
    const ClientSession& session = connection->Session();
    // A disconnect is recorded only for sessions the session marks as audited, and only when an
    // audit trail is set.
    if (audit_ && session.Audited())
        audit_->Record(QStringLiteral("disconnect"), session.PeerLabel(), session.RightsName(),
                       session.Slot());
    connection->deleteLater();
    Q_EMIT ClientsChanged(ConnectedClients());
    if (clients_.isEmpty())
        Q_EMIT AllClosed();
}

void ClientHub::OnSlotFreed() {
    // The waiting connections take turns at the first look, so that one that
    // pipelines many requests cannot keep the others out of the table; each
    // takes its slot before the next looks.
    const QList<ClientConnection*> clients(clients_);
    const qsizetype n = clients.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Example: with three clients and retryStart_ at 1, the order is 1, 2, 0, and the next
        // freed slot starts at 2.
        ClientConnection* c = clients[(retryStart_ + i) % n];
        if (c->WaitingForSlot())
            c->RetryWaitingLine();
    }
    // Tested so that an empty list does not take a modulo by zero.
    if (n > 0)
        retryStart_ = (retryStart_ + 1) % n;
}

void ClientHub::SayGoodbye() {
    for (ClientConnection* c : QList<ClientConnection*>(clients_))
        if (c->IsOpen())
            c->CloseWith(QStringLiteral("Server shutdown... BYE"));
    // AllClosed comes at once only with no clients; otherwise it follows the last OnClosed.
    if (clients_.isEmpty())
        Q_EMIT AllClosed();
}

// Nothing is sent while not listening. The monitor line is added once per frame, however many
// clients received it.
void ClientHub::SendToNetworkClients(const LimiterMessage& message) {
    if (!active_)
        return;
    const QString line = FrameToLine(message);
    for (ClientConnection* c : QList<ClientConnection*>(clients_)) {
        const ClientSession& s = c->Session();
        if (c->IsOpen() && s.LoggedIn() && s.ReadRight())
            c->SendLine(line);
    }
    NetworkMonitor(2, QStringLiteral("< ") + line);
}

// The search stops at the first matching id; a match without login or read right gets nothing and
// no monitor line.
void ClientHub::SendToNetworkClient(const LimiterMessage& message, ClientId client) {
    if (!active_)
        return;
    for (ClientConnection* c : QList<ClientConnection*>(clients_)) {
        const ClientSession& s = c->Session();
        if (c->Id() != client)
            continue;
        if (c->IsOpen() && s.LoggedIn() && s.ReadRight()) {
            const QString line = FrameToLine(message);
            c->SendLine(line);
            NetworkMonitor(2, QStringLiteral("< ") + c->Peer() + QStringLiteral(": ") + line);
        }
        return;
    }
}

// Protocol lines go to every logged-in client, whether or not it has read right.
void ClientHub::SendToNetworkClientsProtocol(const QString& line) {
    if (!active_)
        return;
    for (ClientConnection* c : QList<ClientConnection*>(clients_))
        if (c->IsOpen() && c->Session().LoggedIn())
            c->SendLine(line);
}

QString ClientHub::StatusLine() const {
    return engine_.StatusLine();
}
bool ClientHub::ServiceMode() const {
    return engine_.ServiceMode();
}

int ClientHub::FindFreeTXMessageSlot(Origin origin) {
    return engine_.FindFreeTXMessageSlot(origin);
}

void ClientHub::CommitTxSlot(int slot, const LimiterMessage& message, Origin origin,
                             ClientId requester) {
    engine_.CommitTxSlot(slot, message, origin, requester);
    Q_EMIT ClientMessageQueued(requester, message);
}

void ClientHub::AuditEvent(const QString& event, const QString& peer, const QString& rights,
                           const QString& slot, const QJsonObject& details) {
    if (audit_)
        audit_->Record(event, peer, rights, slot, details);
}

bool ClientHub::AuditFrame(const QString& peer, const QString& rights, const QString& slot,
                           const LimiterMessage& message) {
    // Without an audit trail a frame counts as recorded.
    return !audit_ || audit_->RecordFrame(peer, rights, slot, message);
}

bool ClientHub::WritesHeld() const {
    // Without an audit trail, writes are never held.
    return audit_ && audit_->WritesHeld();
}

void ClientHub::NetworkMonitor(int level, const QString& text) {
    monitors_.AddNetworkLine(level, text);
}

} // namespace lmt::server
