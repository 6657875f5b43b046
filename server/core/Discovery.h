#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class QUdpSocket;

namespace lmt::server {

class MonitorHub;

// Answers "Request for LMT9 server" with "Hello!" on the bound addresses.
// Each bound address gets its own socket (requests sent to it directly);
// when a bound address is not a loopback one, one more socket on the
// wildcard address takes the broadcasts, which Linux delivers only there,
// and answers those that came in on an interface holding a bound address,
// from that address.
//
// Every datagram is a "Pinged by" line, but one address gets at most three
// such lines in a second; the rest of that second's pings are summed up in
// one line at its end, so that a flood of datagrams is no flood of monitor
// and syslog lines.
class Discovery : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxDatagram = 512;
    static constexpr int PingLinesPerSecond = 3;
    static constexpr int MaxPingAddresses =
        64; // per second; pings from more are summed up together

    explicit Discovery(MonitorHub& monitors, QObject* parent = nullptr);
    ~Discovery() override;

    bool Activate(const QList<QHostAddress>& addresses, quint16 port);
    void Deactivate();
    bool Active() const { return !sockets_.isEmpty(); }

    // One datagram from peer: logs the ping (summed up past three a second)
    // and says whether it is the request to answer.
    bool HandleDatagram(const QByteArray& data, const QString& peer);

private:
    void OnReadyRead(QUdpSocket* socket, bool wildcard);
    QHostAddress BoundAddressOn(int interfaceIndex) const;
    void Pinged(const QString& peer);
    void SumUpPings();

    MonitorHub& monitors_;
    QList<QUdpSocket*> sockets_;
    QList<QHostAddress> bindings_;
    QHash<QString, int> pings_; // this second's pings per address
    int otherPings_ = 0;        // from addresses past MaxPingAddresses
    QTimer pingSecond_;
};

} // namespace lmt::server
