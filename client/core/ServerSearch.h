#pragma once

#include <core/SearchAnswers.h>

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QUdpSocket;

namespace lmt::client {

// The broadcast search for servers: sends "Request for LMT9 server" and offers
// the "Hello!" answers, one by one in arrival order, until one is taken or no
// answer comes within 100 ms. Each address is offered once and at most
// SearchAnswers::MaxOffers per search; and whatever keeps arriving, the
// search ends after listening for its deadline (the time a question is open
// does not count).
class ServerSearch : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Request = "Request for LMT9 server";
    static constexpr const char* Answer = SearchAnswers::Answer;
    static constexpr int DefaultWaitMs = 100;
    static constexpr int DefaultDeadlineMs = 2000;

    // `target` is where the request goes: the broadcast address, or a single
    // host (tests).
    explicit ServerSearch(quint16 port, QHostAddress target = QHostAddress(QHostAddress::Broadcast),
                          QObject* parent = nullptr);
    ~ServerSearch() override;

    // Opens the UDP socket; false with the error's text when that fails.
    bool Activate(QString* error);
    void Deactivate();
    bool Active() const { return socket_ != nullptr; }

    // Asks the user about one server; true takes it and ends the search.
    using Offer = std::function<bool(const QString& address)>;
    void Start(Offer offer, int waitMs = DefaultWaitMs, int deadlineMs = DefaultDeadlineMs);
    bool Running() const { return running_; }

Q_SIGNALS:
    // The address taken, or empty when the search ended without one.
    void Finished(const QString& chosen);

private:
    void OnReadyRead();
    void End(const QString& chosen);

    quint16 port_;
    QHostAddress target_;
    QUdpSocket* socket_ = nullptr;
    QTimer wait_;     // no datagram for 100 ms ends the search
    QTimer deadline_; // listening time of the whole search
    SearchAnswers answers_;
    Offer offer_;
    bool running_ = false;
    bool offering_ = false;
};

} // namespace lmt::client
