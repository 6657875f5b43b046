#include <core/ServerSearch.h>

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcSearch, "lmt.client.search")

namespace {
constexpr qint64 kMaxDatagram = 512;
}

ServerSearch::ServerSearch(quint16 port, QHostAddress target, QObject* parent)
    : QObject(parent), port_(port), target_(std::move(target)) {
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, [this] {
        if (!offering_)
            End({});
    });
}

ServerSearch::~ServerSearch() {
    Deactivate();
}

bool ServerSearch::Activate(QString* error) {
    if (socket_)
        return true;
    auto* s = new QUdpSocket(this);
    const QHostAddress local = target_.isLoopback() ? QHostAddress(QHostAddress::LocalHost)
                                                    : QHostAddress(QHostAddress::AnyIPv4);
    if (!s->bind(local, 0)) {
        if (error)
            *error = s->errorString();
        delete s;
        return false;
    }
    socket_ = s;
    connect(socket_, &QUdpSocket::readyRead, this, &ServerSearch::OnReadyRead);
    return true;
}

void ServerSearch::Deactivate() {
    wait_.stop();
    running_ = false;
    if (!socket_)
        return;
    QUdpSocket* s = socket_;
    socket_ = nullptr;
    QObject::disconnect(s, nullptr, this, nullptr);
    s->close();
    s->deleteLater();
}

void ServerSearch::Start(Offer offer, int waitMs) {
    if (!socket_) {
        End({});
        return;
    }
    offer_ = std::move(offer);
    running_ = true;
    // Answers to an earlier search are not offered again.
    while (socket_->hasPendingDatagrams())
        socket_->receiveDatagram(kMaxDatagram);
    const QByteArray request(Request);
    if (socket_->writeDatagram(request, target_, port_) != request.size())
        qCWarning(lcSearch) << "search request not sent:" << socket_->errorString();
    wait_.start(waitMs);
}

void ServerSearch::OnReadyRead() {
    if (offering_ || !socket_)
        return;
    QPointer<ServerSearch> self(this);
    offering_ = true;
    while (running_ && socket_ && socket_->hasPendingDatagrams()) {
        wait_.stop();
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxDatagram);
        if (datagram.data() != Answer)
            continue;
        bool ok = false;
        const QHostAddress sender(datagram.senderAddress().toIPv4Address(&ok));
        if (!ok)
            continue;
        const QString address = sender.toString();
        qCInfo(lcSearch) << "server answered from" << address;
        const bool take = offer_ ? offer_(address) : false;
        if (!self)
            return;
        if (take) {
            offering_ = false;
            End(address);
            return;
        }
    }
    offering_ = false;
    if (running_)
        wait_.start();
}

void ServerSearch::End(const QString& chosen) {
    if (!running_)
        return;
    running_ = false;
    wait_.stop();
    Q_EMIT Finished(chosen);
}

} // namespace lmt::client
