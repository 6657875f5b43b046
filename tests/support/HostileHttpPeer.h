#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <utility>

class QTcpSocket;

namespace lmt::test {

// An HTTP peer on 127.0.0.1 that answers every request with what the test
// scripts, byte for byte, however wrong: a chunked reply whose chunk size
// overflows, a body shorter than its Content-Length, a body dripped one byte
// at a time, or a reply that never ends. The update service must come out of
// each of them with the right verdict, so its tests talk to this peer.
class HostileHttpPeer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QByteArray head; // status line and headers, the blank line included
        QByteArray body; // sent after the head
        // > 0: the body goes out one byte every dripMs; otherwise at once.
        int dripMs = 0;
        // After the body: close the connection, or hold it open (a reply
        // that never ends).
        bool hold = false;
    };

    // A whole reply: "HTTP/1.1 200 OK", the headers given, the body.
    static Reply Plain(const QByteArray& body, const QByteArray& headers = {});

    HostileHttpPeer();
    ~HostileHttpPeer() override;

    // What every later request gets.
    void Serve(const Reply& reply) { reply_ = reply; }
    // What later requests whose request line holds `part` get instead.
    void Route(const QByteArray& part, const Reply& reply) { routes_.append({part, reply}); }
    quint16 Port() const { return server_.serverPort(); }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()); }
    QUrl Url(const QString& path) const { return QUrl(BaseUrl() + path); }
    // The request lines received so far ("GET /path HTTP/1.1").
    const QList<QByteArray>& Requests() const { return requests_; }
    // Connections open right now.
    int OpenConnections() const { return open_; }

Q_SIGNALS:
    void RequestReceived(const QByteArray& requestLine);
    // A connection was closed (by either side).
    void ConnectionClosed();

private:
    void Accept();
    void Answer(QTcpSocket* socket, const QByteArray& requestLine);

    QTcpServer server_;
    Reply reply_;
    QList<std::pair<QByteArray, Reply>> routes_;
    QList<QByteArray> requests_;
    int open_ = 0;
};

} // namespace lmt::test
