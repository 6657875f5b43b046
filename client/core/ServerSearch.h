#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QUdpSocket;

namespace lmt::client {

// The broadcast search for servers: sends "Request for LMT9 server" and offers
// every "Hello!" that answers, one by one in arrival order, until one is taken
// or no answer comes within 100 ms.
class ServerSearch : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Request = "Request for LMT9 server";
    static constexpr const char* Answer = "Hello!";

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
    void Start(Offer offer, int waitMs = 100);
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
    QTimer wait_;
    Offer offer_;
    bool running_ = false;
    bool offering_ = false;
};

} // namespace lmt::client
