/*
 * Serves scripted HTTP replies on the loopback address: each accepted connection collects bytes
 * until the blank line that ends the headers, records the request line, and gets one reply from
 * Answer, sent whole or dripped one byte per timer tick, then closed or held open.
 */
#include "HostileHttpPeer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace lmt::test {

HostileHttpPeer::Reply HostileHttpPeer::Plain(const QByteArray& body, const QByteArray& headers) {
    return {"HTTP/1.1 200 OK\r\n" + headers + "Connection: close\r\n\r\n", body, 0, false};
}

HostileHttpPeer::HostileHttpPeer() {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, &HostileHttpPeer::Accept);
}

HostileHttpPeer::~HostileHttpPeer() = default;

void HostileHttpPeer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        ++open_;
        struct Incoming {
            QByteArray bytes;
            bool answered = false;
        };
        // Kept in a shared pointer so the readyRead handler keeps the buffer across its calls.
        auto request = std::make_shared<Incoming>();
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --open_;
            socket->deleteLater();
            Q_EMIT ConnectionClosed();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            // Only the first request on a connection is answered; later bytes are read and
            // dropped.
            if (request->answered) {
                socket->readAll();
                return;
            }
            request->bytes += socket->readAll();
            if (!request->bytes.contains("\r\n\r\n"))
                return;
            request->answered = true;
            const QByteArray line = request->bytes.left(request->bytes.indexOf("\r\n"));
            requests_.append(line);
            Q_EMIT RequestReceived(line);
            Answer(socket, line);
        });
    }
}

void HostileHttpPeer::Answer(QTcpSocket* socket, const QByteArray& requestLine) {
    Reply reply = reply_;
    // Every matching route overwrites the reply, so the last matching route added wins over
    // earlier ones and over Serve.
    for (const auto& [part, routed] : routes_)
        if (requestLine.contains(part))
            reply = routed;
    socket->write(reply.head);
    auto end = [socket, hold = reply.hold] {
        if (!hold)
            socket->disconnectFromHost();
    };
    if (reply.dripMs <= 0) {
        socket->write(reply.body);
        end();
        return;
    }
    auto* drip = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    // A 3-byte body with dripMs 10 goes out over three ticks, and the fourth tick, about 40 ms in,
    // stops the timer and closes unless held.
    connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = reply.body, end] {
        if (*sent >= body.size()) {
            drip->stop();
            end();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    drip->start(reply.dripMs);
}

} // namespace lmt::test
