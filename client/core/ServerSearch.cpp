/*
 * Runs a UDP server search: Activate binds the socket, and Start sends the request and arms both
 * timers. OnReadyRead hands each new answer to the Offer callback while holding the deadline, and
 * End emits Finished once per search. The offering_ flag keeps the callback from being entered
 * again, and running_ marks a search in progress.
 */
#include <core/ServerSearch.h>

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>

#include <algorithm>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcSearch, "lmt.client.search")

namespace {
constexpr qint64 kMaxDatagram = 512;
// Datagrams read before the event loop gets its turn (and the timers theirs).
constexpr int kDatagramsPerTurn = 64;
} // namespace

ServerSearch::ServerSearch(quint16 port, QHostAddress target, QObject* parent)
    : QObject(parent), port_(port), target_(std::move(target)) {
    wait_.setSingleShot(true);
    deadline_.setSingleShot(true);
    // A timeout that arrives while the offer callback runs is ignored; the search goes on once the
    // callback returns.
    auto timeUp = [this] {
        if (!offering_)
            End({});
    };
    connect(&wait_, &QTimer::timeout, this, timeUp);
    connect(&deadline_, &QTimer::timeout, this, timeUp);
}

ServerSearch::~ServerSearch() {
    Deactivate();
}

bool ServerSearch::Activate(QString* error) {
    if (socket_)
        return true;
    auto* s = new QUdpSocket(this);
    // For a loopback target the socket binds to localhost, otherwise to every IPv4 interface; port
    // 0 takes any free port.
    const QHostAddress local = target_.isLoopback() ? QHostAddress(QHostAddress::LocalHost)
                                                    : QHostAddress(QHostAddress::AnyIPv4);
    if (!s->bind(local, 0)) {
        if (error)
            *error = s->errorString();
        // No connections exist yet, so the socket can be deleted at once.
        delete s;
        return false;
    }
    socket_ = s;
    connect(socket_, &QUdpSocket::readyRead, this, &ServerSearch::OnReadyRead);
    return true;
}

void ServerSearch::Deactivate() {
    wait_.stop();
    deadline_.stop();
    running_ = false;
    if (!socket_)
        return;
    QUdpSocket* s = socket_;
    socket_ = nullptr;
    QObject::disconnect(s, nullptr, this, nullptr);
    s->close();
    s->deleteLater();
}

void ServerSearch::Start(Offer offer, int waitMs, int deadlineMs) {
    // Without Activate the search never starts: running_ stays false and End emits nothing.
    if (!socket_) {
        End({});
        return;
    }
    offer_ = std::move(offer);
    answers_.Reset();
    running_ = true;
    // Answers to an earlier search are not offered again (a bounded number:
    // datagrams that never stop coming must not hold the search here).
    for (int n = 0; n < kDatagramsPerTurn && socket_->hasPendingDatagrams(); ++n)
        socket_->receiveDatagram(kMaxDatagram);
    const QByteArray request(Request);
    // A failed send is only logged; the wait timer still ends the search.
    if (socket_->writeDatagram(request, target_, port_) != request.size())
        qCWarning(lcSearch) << "search request not sent:" << socket_->errorString();
    wait_.start(waitMs);
    deadline_.start(deadlineMs);
}

void ServerSearch::OnReadyRead() {
    if (offering_ || !socket_)
        return;
    // The offer callback may destroy this object; self shows whether it did.
    QPointer<ServerSearch> self(this);
    offering_ = true;
    for (int n = 0; running_ && socket_ && socket_->hasPendingDatagrams(); ++n) {
        if (n == kDatagramsPerTurn) {
            // The rest on the next turn, once the timers have had theirs.
            QTimer::singleShot(0, this, &ServerSearch::OnReadyRead);
            break;
        }
        // Any datagram, answer or not, holds the wait timer until the loop ends.
        wait_.stop();
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxDatagram);
        const auto address = answers_.Take(datagram.data(), datagram.senderAddress());
        if (!address)
            continue;
        qCInfo(lcSearch) << "server answered from" << *address;
        // The time the question is open is the user's, not the search's.
        const int left = deadline_.remainingTime();
        deadline_.stop();
        const bool take = offer_ ? offer_(*address) : false;
        if (!self)
            return;
        if (take) {
            // Cleared before End because a receiver of Finished may start a new search.
            offering_ = false;
            End(*address);
            return;
        }
        if (answers_.Exhausted()) {
            qCInfo(lcSearch) << "search ends after" << answers_.Offered() << "offers";
            offering_ = false;
            End({});
            return;
        }
        if (running_)
            deadline_.start(std::max(left, 0));
    }
    offering_ = false;
    if (running_)
        wait_.start();
}

void ServerSearch::End(const QString& chosen) {
    // Guards against a second Finished, from a late timer or from End after a Deactivate.
    if (!running_)
        return;
    running_ = false;
    wait_.stop();
    deadline_.stop();
    Q_EMIT Finished(chosen);
}

} // namespace lmt::client
