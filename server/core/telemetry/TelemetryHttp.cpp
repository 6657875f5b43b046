/*
 * Puts limits in front of Qt's HTTP server. Each listening socket is a BoundedTcpServer, which
 * passes every accepted connection through Admit. Admit refuses connections beyond MaxConnections
 * and attaches a Budget that counts received bytes and runs an idle timer. handleRequest answers
 * only GET and HEAD on three paths, using the Routes callbacks, and leaves other paths to
 * missingHandler. Listen binds every address to one shared port or binds none, and Close releases
 * them all.
 */
#include "TelemetryHttp.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace lmt::server {

// Qt's HTTP server takes each connection through nextPendingConnection;
// this one hands it over with its bounds attached first.
class BoundedTcpServer : public QTcpServer {
public:
    // The TelemetryHttp is the parent, so each listener is deleted along with it.
    BoundedTcpServer(TelemetryHttp& http) : QTcpServer(&http), http_(http) {}

    QTcpSocket* nextPendingConnection() override {
        // Loops so that a refused connection does not end the hand-over; the next pending socket
        // is tried instead.
        while (QTcpSocket* socket = QTcpServer::nextPendingConnection()) {
            if (http_.Admit(socket))
                return socket;
        }
        return nullptr;
    }

private:
    TelemetryHttp& http_;
};

namespace {
// What a connection received since its last answer, and its idle clock.
struct Budget : QObject {
    using QObject::QObject;
    qint64 received = 0;
    QTimer idle;
};
} // namespace

TelemetryHttp::TelemetryHttp(Routes routes, QObject* parent)
    : QAbstractHttpServer(parent), routes_(std::move(routes)) {
#if defined(QT_WEBSOCKETS_LIB)
    // Nothing here speaks WebSocket: an upgrade the library took in is closed.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections())
            nextPendingWebSocketConnection().reset();
    });
#endif
}

bool TelemetryHttp::Admit(QTcpSocket* socket) {
    // open_ counts live sockets, so with 32 open the 33rd is aborted at once.
    if (open_ >= MaxConnections) {
        socket->abort();
        socket->deleteLater();
        return false;
    }
    ++open_;
    // Decrementing on destruction makes the count follow the socket's lifetime, however it ends.
    connect(socket, &QObject::destroyed, this, [this] { --open_; });
    // The budget is a child of the socket, so it and its timer and lambdas go away with the
    // socket.
    auto* budget = new Budget(socket);
    budget->idle.setSingleShot(true);
    budget->idle.setInterval(IdleMs);
    const QPointer<QTcpSocket> guarded(socket);
    connect(&budget->idle, &QTimer::timeout, socket, [guarded] {
        if (guarded)
            guarded->abort();
    });
    // Connected before Qt's own reader: it sees the bytes before they are taken.
    connect(socket, &QTcpSocket::readyRead, budget, [socket, budget] {
        // Bytes count toward the budget until an answer is written: 10 KiB and then 7 KiB without
        // a reply makes 17408, which is over 16384 and aborts.
        budget->received += socket->bytesAvailable();
        budget->idle.start();
        if (budget->received > MaxRequestBytes) {
            // The buffered bytes are drained before the abort.
            socket->readAll();
            socket->abort();
        }
    });
    // Any written answer resets the count, so the budget applies per request, not per connection.
    connect(socket, &QTcpSocket::bytesWritten, budget, [budget] { budget->received = 0; });
    // The idle clock starts at accept, so a connection that never sends anything is closed after
    // 30 s.
    budget->idle.start();
    return true;
}

bool TelemetryHttp::Listen(const QList<QHostAddress>& addresses, quint16 port, QString* error) {
    // Closing first makes each Listen replace all previous listeners rather than add to them.
    Close();
    // With port 0 the first address takes whatever free port the system picks, say 40123, and
    // every later address must then get 40123 too.
    quint16 chosen = port;
    QList<QTcpServer*> started;
    for (const QHostAddress& address : addresses) {
        auto* server = new BoundedTcpServer(*this);
        if (!server->listen(address, chosen)) {
            if (error)
                *error = address.toString() + QLatin1Char(':') + QString::number(chosen) +
                         QStringLiteral(": ") + server->errorString();
            delete server;
            // All or nothing: one failed address undoes the listeners already started.
            for (QTcpServer* s : started)
                delete s;
            return false;
        }
        chosen = server->serverPort();
        started << server;
    }
    // An empty address list is a failure, not a silent success with no port.
    if (started.isEmpty()) {
        if (error)
            *error = QStringLiteral("no address to listen on");
        return false;
    }
    // Listeners are bound to the HTTP server only after all of them succeeded, so a failure leaves
    // nothing bound.
    for (QTcpServer* s : started)
        bind(s);
    port_ = chosen;
    return true;
}

void TelemetryHttp::Close() {
    for (QTcpServer* s : servers()) {
        s->close();
        s->deleteLater();
    }
    // A zero port makes Listening() false and Port() report 0.
    port_ = 0;
}

bool TelemetryHttp::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto method = request.method();
    // Every method other than GET and HEAD gets 405 with an Allow header, whatever the path.
    if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
        responder.write(QByteArrayLiteral("Read-only: GET only\n"),
                        {{"Content-Type", "text/plain; charset=utf-8"}, {"Allow", "GET, HEAD"}},
                        QHttpServerResponder::StatusCode::MethodNotAllowed);
        return true;
    }
    const QString path = request.url().path();
    Reply reply;
    if (path == QLatin1String("/"))
        reply = routes_.page(request.value(QByteArrayLiteral("Accept-Language")));
    else if (path == QLatin1String("/live"))
        reply = routes_.live();
    else if (path == QLatin1String("/metrics"))
        reply = routes_.metrics();
    else
        return false; // missingHandler
    // HEAD gets the same status and headers as GET, with an empty body.
    if (method == QHttpServerRequest::Method::Head)
        reply.body.clear();
    // no-store keeps every load current; the policy allows only inline script and style and
    // connections back to this same origin.
    responder.write(
        reply.body,
        {{"Content-Type", reply.contentType},
         {"Cache-Control", "no-store"},
         {"X-Content-Type-Options", "nosniff"},
         {"Content-Security-Policy", "default-src 'none'; script-src 'unsafe-inline'; style-src "
                                     "'unsafe-inline'; connect-src 'self'; img-src 'self'"}},
        QHttpServerResponder::StatusCode::Ok);
    return true;
}

void TelemetryHttp::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket)
        .write(QByteArrayLiteral("Not found\n"), {{"Content-Type", "text/plain; charset=utf-8"}},
               QHttpServerResponder::StatusCode::NotFound);
}

} // namespace lmt::server
