#pragma once

#include <Wait.h>

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QStringList>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace lmt::test {

// A syslog server on 127.0.0.1 that keeps every datagram it gets.
class SyslogCollector {
public:
    SyslogCollector() {
        EXPECT_TRUE(socket_.bind(QHostAddress::LocalHost, 0)) << "no UDP port for syslog";
        QObject::connect(&socket_, &QUdpSocket::readyRead, [this] {
            while (socket_.hasPendingDatagrams())
                got_ << QString::fromLatin1(socket_.receiveDatagram().data());
        });
    }
    quint16 Port() const { return socket_.localPort(); }
    const QStringList& Got() const { return got_; }
    void Clear() { got_.clear(); }
    bool Has(const QString& text) const { return got_.contains(text); }

    // Waits until the text came (true at once when it already did).
    bool WaitFor(const QString& text, int timeoutMs = 3000) {
        return Has(text) || WaitForSignal(&socket_, &QUdpSocket::readyRead, timeoutMs,
                                          [&] { return Has(text); });
    }
    // Waits until at least `count` datagrams came.
    bool WaitForCount(int count, int timeoutMs = 2000) {
        return got_.size() >= count || WaitForSignal(&socket_, &QUdpSocket::readyRead, timeoutMs,
                                                     [&] { return got_.size() >= count; });
    }

private:
    QUdpSocket socket_;
    QStringList got_;
};

} // namespace lmt::test
