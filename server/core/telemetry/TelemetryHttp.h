#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace lmt::server {

// The telemetry's HTTP port: GET (or HEAD) of "/" (the live page), "/live"
// (its JSON) and "/metrics" (Prometheus); every other path is 404 and every
// other method 405, so nothing on this port can change anything. Served by
// Qt's HTTP server on the server's bound addresses, with bounds of our own
// in front of it: at most MaxConnections at once, at most MaxRequestBytes
// received on a connection before an answer, and a connection idle for
// IdleMs is closed.
class TelemetryHttp : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr int MaxConnections = 32;
    static constexpr qint64 MaxRequestBytes = 16 * 1024;
    static constexpr int IdleMs = 30000;

    struct Reply {
        QByteArray body;
        QByteArray contentType;
    };
    // The answers, made when asked; acceptLanguage is the request's header.
    struct Routes {
        std::function<Reply(const QByteArray& acceptLanguage)> page;
        std::function<Reply()> live;
        std::function<Reply()> metrics;
    };

    explicit TelemetryHttp(Routes routes, QObject* parent = nullptr);

    // Listens on every address at port (0: any free port, the same on all);
    // false, with the reason, when one of them cannot listen (none does then).
    bool Listen(const QList<QHostAddress>& addresses, quint16 port, QString* error = nullptr);
    void Close();
    bool Listening() const { return port_ != 0; }
    quint16 Port() const { return port_; }
    int OpenConnections() const { return open_; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    friend class BoundedTcpServer;
    // A connection came in: false when it is one too many.
    bool Admit(QTcpSocket* socket);

    Routes routes_;
    quint16 port_ = 0;
    int open_ = 0;
};

} // namespace lmt::server
