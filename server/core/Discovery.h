#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>

class QUdpSocket;

namespace lmt::server {

class MonitorHub;

// Answers "Request for LMT9 server" with "Hello!" on the bound addresses.
// Each bound address gets its own socket (requests sent to it directly);
// when a bound address is not a loopback one, one more socket on the
// wildcard address takes the broadcasts, which Linux delivers only there,
// and answers those that came in on an interface holding a bound address,
// from that address.
class Discovery : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxDatagram = 512;

    explicit Discovery(MonitorHub& monitors, QObject* parent = nullptr);
    ~Discovery() override;

    bool Activate(const QList<QHostAddress>& addresses, quint16 port);
    void Deactivate();
    bool Active() const { return !sockets_.isEmpty(); }

private:
    void OnReadyRead(QUdpSocket* socket, bool wildcard);
    QHostAddress BoundAddressOn(int interfaceIndex) const;

    MonitorHub& monitors_;
    QList<QUdpSocket*> sockets_;
    QList<QHostAddress> bindings_;
};

} // namespace lmt::server
