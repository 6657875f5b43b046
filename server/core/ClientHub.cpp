#include "ClientHub.h"

#include "Frame.h"
#include "MonitorHub.h"

#include <QLoggingCategory>
#include <QTcpServer>

Q_LOGGING_CATEGORY(lcHub, "lmt.server.hub")

namespace lmt::server {

namespace {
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
    for (ClientConnection* c : clients_)
        c->disconnect(this);
}

bool ClientHub::Activate(const QList<QHostAddress>& addresses, quint16 port) {
    Deactivate();
    bindings_ = addresses;
    port_ = port;
    lastError_.clear();
    if (addresses.isEmpty())
        return false;
    for (const QHostAddress& address : addresses) {
        auto* server = new QTcpServer(this);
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

bool ClientHub::LoginPendingFrom(const QString& peer) const {
    for (const ClientConnection* c : clients_)
        if (c->IsOpen() && c->Peer() == peer && !c->Session().LoggedIn())
            return true;
    return false;
}

void ClientHub::OnNewConnection(QTcpServer* server) {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        const QString peer = PeerText(socket->peerAddress());
        // One connection at a time may be on its way in from a remote
        // address, so that reconnecting fast cannot hold the places. The
        // local address is trusted with full rights anyway.
        const bool pending = peer != QLatin1String("127.0.0.1") && LoginPendingFrom(peer);
        if (pending || ConnectedClients() >= MaxClients) {
            if (pending)
                NetworkMonitor(1, QStringLiteral("! ") + peer +
                                      QStringLiteral(": a login from this address is still "
                                                     "pending; connection refused"));
            Q_EMIT ClientRefused(peer, pending ? QStringLiteral("login pending")
                                               : QStringLiteral("all places taken"));
            socket->write("Maximum number of allowed clients is connected\r\n");
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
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
    if (!clients_.removeOne(connection))
        return;
    NetworkMonitor(0, QStringLiteral("Disconnected from ") + connection->Peer());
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
        ClientConnection* c = clients[(retryStart_ + i) % n];
        if (c->WaitingForSlot())
            c->RetryWaitingLine();
    }
    if (n > 0)
        retryStart_ = (retryStart_ + 1) % n;
}

void ClientHub::SayGoodbye() {
    for (ClientConnection* c : QList<ClientConnection*>(clients_))
        if (c->IsOpen())
            c->CloseWith(QStringLiteral("Server shutdown... BYE"));
    if (clients_.isEmpty())
        Q_EMIT AllClosed();
}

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

void ClientHub::NetworkMonitor(int level, const QString& text) {
    monitors_.AddNetworkLine(level, text);
}

} // namespace lmt::server
