/*
 * Tests a host with a single TCP connection and a single-shot connect timer. Whichever comes first
 * (timeout, socket error or the first full line) calls Finish. Finish releases the socket through
 * Cancel before it emits, so each Start gives at most one Finished.
 */
#include <core/ServerProbe.h>

#include <core/ClientSession.h>

#include <QLoggingCategory>
#include <QTcpSocket>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcProbe, "lmt.client.probe")

ServerProbe::ServerProbe(QObject* parent) : QObject(parent) {
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        // The timer counts only until the connection is made; after that the server may take its
        // time to greet.
        if (socket_ && !connected_)
            Finish(Result::Failed, QStringLiteral("Connection timed out"));
    });
}

ServerProbe::~ServerProbe() {
    Cancel();
}

void ServerProbe::Start(const QString& host, quint16 port, int connectTimeoutMs) {
    Cancel();
    socket_ = new QTcpSocket(this);
    // Caps what the socket buffers per turn; the line limit in OnReadyRead bounds the total.
    socket_->setReadBufferSize(4096);
    connected_ = false;
    buffer_.clear();
    connect(socket_, &QTcpSocket::connected, this, [this] {
        connected_ = true;
        connectTimer_.stop();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &ServerProbe::OnReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (!socket_)
            return;
        // Before the connection: the connect error; after it: the server went
        // away without a greeting.
        if (connected_)
            Finish(Result::NotFound, {});
        else
            Finish(Result::Failed, socket_->errorString());
    });
    qCInfo(lcProbe) << "testing" << host << port;
    connectTimer_.start(connectTimeoutMs);
    socket_->connectToHost(host, port);
}

void ServerProbe::Cancel() {
    connectTimer_.stop();
    if (!socket_)
        return;
    QTcpSocket* s = socket_;
    socket_ = nullptr;
    // Disconnecting first keeps the error that abort raises from calling Finish again; deleteLater
    // is used because this may run inside one of the socket's own signals.
    QObject::disconnect(s, nullptr, this, nullptr);
    s->abort();
    s->deleteLater();
}

void ServerProbe::Finish(Result result, const QString& error) {
    // The socket is released before the signal, so a receiver may call Start again at once.
    Cancel();
    Q_EMIT Finished(result, error);
}

void ServerProbe::OnReadyRead() {
    if (!socket_)
        return;
    buffer_ += socket_->readAll();
    const qsizetype nl = buffer_.indexOf('\n');
    if (nl < 0) {
        // A long stream without a line break cannot be the greeting.
        if (buffer_.size() > ClientSession::LineLimit)
            Finish(Result::NotFound, {});
        return;
    }
    // Only the first line counts, trimmed of CR and blanks.
    const QString line = QString::fromLatin1(buffer_.left(nl)).trimmed();
    Finish(line == QLatin1String(ServerGreeting) ? Result::Found : Result::NotFound, {});
}

} // namespace lmt::client
