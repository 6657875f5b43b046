#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace lmt::server {

// Plain-text syslog feed: each message is one UDP datagram holding exactly
// the message text (no priority, no time stamp) to the collector's port 514.
// A datagram that cannot be sent is dropped without a word.
class SyslogSender : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 514;

    explicit SyslogSender(QObject* parent = nullptr);

    void SetDestination(const QHostAddress& address, quint16 port = DefaultPort);
    QHostAddress Address() const { return address_; }
    quint16 Port() const { return port_; }

    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }

    // Sends text when enabled. Texts are cut to the size of one datagram.
    void LogMessage(const QString& text);

private:
    QUdpSocket socket_;
    QHostAddress address_;
    quint16 port_ = DefaultPort;
    bool enabled_ = false;
};

} // namespace lmt::server
