/*
 * Answers UDP discovery requests and limits the monitor lines that pings produce. Activate binds
 * one socket per configured address and, when any of them is not loopback, one wildcard IPv4
 * socket for broadcasts. OnReadyRead drains each socket, counts every datagram as a ping and
 * answers only the exact request text. The wildcard socket answers only datagrams that arrived on
 * an interface carrying a bound address, and sends from that address. Pings are counted per sender
 * in a one-second window that the first ping starts; SumUpPings reports the surplus and clears the
 * counts.
 */
#include "Discovery.h"

#include <core/MonitorHub.h>

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

Q_LOGGING_CATEGORY(lcDiscovery, "lmt.server.discovery")

namespace lmt::server {

namespace {
const QByteArray kRequest = QByteArrayLiteral("Request for LMT9 server");
const QByteArray kAnswer = QByteArrayLiteral("Hello!");
} // namespace

Discovery::Discovery(MonitorHub& monitors, QObject* parent) : QObject(parent), monitors_(monitors) {
    pingSecond_.setSingleShot(true);
    pingSecond_.setInterval(1000);
    connect(&pingSecond_, &QTimer::timeout, this, &Discovery::SumUpPings);
}

bool Discovery::HandleDatagram(const QByteArray& data, const QString& peer) {
    // Every datagram counts as a ping, even one that is not a request.
    Pinged(peer);
    return data == kRequest;
}

void Discovery::Pinged(const QString& peer) {
    // The window starts with the first ping rather than on a fixed clock, and pings_ is cleared
    // only when it ends.
    if (!pingSecond_.isActive())
        pingSecond_.start();
    auto it = pings_.find(peer);
    if (it == pings_.end()) {
        // Once MaxPingAddresses senders are tracked, new senders are only counted together in
        // otherPings_ and get no line of their own.
        if (pings_.size() >= MaxPingAddresses) {
            ++otherPings_;
            return;
        }
        it = pings_.insert(peer, 0);
    }
    // If PingLinesPerSecond were 3, five pings from one address in a window would give three lines
    // now and "2 more times" from SumUpPings.
    if (++*it <= PingLinesPerSecond)
        monitors_.AddNetworkLine(1, QStringLiteral("Pinged by ") + peer);
}

void Discovery::SumUpPings() {
    for (auto it = pings_.cbegin(); it != pings_.cend(); ++it)
        if (it.value() > PingLinesPerSecond)
            monitors_.AddNetworkLine(
                1, QStringLiteral("Pinged by %1: %2 more times in the last second")
                       .arg(it.key())
                       .arg(it.value() - PingLinesPerSecond));
    if (otherPings_ > 0)
        monitors_.AddNetworkLine(1,
                                 QStringLiteral("Pinged %1 more times from other addresses in the "
                                                "last second")
                                     .arg(otherPings_));
    // Clearing ends the window; the next ping restarts the single-shot timer.
    pings_.clear();
    otherPings_ = 0;
}

Discovery::~Discovery() {
    Deactivate();
}

bool Discovery::Activate(const QList<QHostAddress>& addresses, quint16 port) {
    // Deactivating first keeps repeated calls from piling up sockets; bindings_ keeps every
    // address, including ones that fail to bind.
    Deactivate();
    bindings_ = addresses;
    bool needWildcard = false;
    for (const QHostAddress& address : addresses) {
        auto* socket = new QUdpSocket(this);
        // Shared, reusable binding lets the wildcard socket take the same port alongside the
        // address-specific sockets.
        if (!socket->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            qCInfo(lcDiscovery) << "cannot bind" << address << port << socket->errorString();
            delete socket;
            continue;
        }
        connect(socket, &QUdpSocket::readyRead, this,
                [this, socket] { OnReadyRead(socket, false); });
        sockets_ << socket;
        // Loopback-only bindings get no wildcard socket, so broadcasts are not received.
        if (!address.isLoopback())
            needWildcard = true;
    }
    if (needWildcard) {
        auto* socket = new QUdpSocket(this);
        if (socket->bind(QHostAddress::AnyIPv4, port,
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            connect(socket, &QUdpSocket::readyRead, this,
                    [this, socket] { OnReadyRead(socket, true); });
            sockets_ << socket;
        } else {
            qCInfo(lcDiscovery) << "no broadcast reception:" << socket->errorString();
            delete socket;
        }
    }
    // True when at least one socket is bound, even if others failed.
    return !sockets_.isEmpty();
}

void Discovery::Deactivate() {
    for (QUdpSocket* s : sockets_) {
        s->close();
        s->deleteLater();
    }
    sockets_.clear();
}

QHostAddress Discovery::BoundAddressOn(int interfaceIndex) const {
    // Returns the first bound address configured on the interface a datagram came in on, or a null
    // address when there is none.
    const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(interfaceIndex);
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
        if (bindings_.contains(entry.ip()))
            return entry.ip();
    return {};
}

void Discovery::OnReadyRead(QUdpSocket* socket, bool wildcard) {
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram(MaxDatagram);
        if (!datagram.isValid())
            continue;
        QHostAddress from;
        if (wildcard) {
            // Direct requests to a bound address reach that address's own
            // socket; here only what arrived on a bound interface counts.
            if (bindings_.contains(datagram.destinationAddress()))
                continue;
            from = BoundAddressOn(datagram.interfaceIndex());
            if (from.isNull())
                continue;
        }
        bool ok = false;
        // An IPv4-mapped sender is turned into a plain IPv4 address so monitor lines and answers
        // use the dotted form; any other sender stays as received.
        const QHostAddress sender(datagram.senderAddress().toIPv4Address(&ok));
        const QHostAddress peer = ok ? sender : datagram.senderAddress();
        if (HandleDatagram(datagram.data(), peer.toString())) {
            QNetworkDatagram answer(kAnswer, peer, quint16(datagram.senderPort()));
            // Only wildcard answers set a sender, so the reply leaves from the bound address on
            // the receiving interface.
            if (!from.isNull())
                answer.setSender(from);
            // A failed answer is only logged; the loop goes on with the next datagram.
            if (socket->writeDatagram(answer) < 0)
                qCDebug(lcDiscovery) << "answer dropped:" << socket->errorString();
        }
    }
}

} // namespace lmt::server
