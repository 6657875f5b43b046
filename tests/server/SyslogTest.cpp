#include "MonitorHub.h"
#include "SyslogSender.h"
#include "Wait.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace lmt::server;

namespace {
// A syslog collector on 127.0.0.1 that keeps every datagram.
struct Collector {
    QUdpSocket socket;
    QList<QByteArray> got;
    Collector() {
        EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams())
                got << socket.receiveDatagram().data();
        });
    }
    bool WaitFor(int n) {
        return lmt::WaitForSignal(&socket, &QUdpSocket::readyRead, 2000,
                                  [&] { return got.size() >= n; });
    }
};
} // namespace

TEST(Syslog, SendsTheTextAloneAsOneDatagram) {
    Collector collector;
    SyslogSender sender;
    sender.SetDestination(QHostAddress::LocalHost, collector.socket.localPort());
    sender.LogMessage("not sent while disabled");
    sender.SetEnabled(true);
    sender.LogMessage("Starting LMT9 server");
    ASSERT_TRUE(collector.WaitFor(1));
    EXPECT_EQ(collector.got.first(), "Starting LMT9 server");
}

TEST(Syslog, NetworkLinesFollowTheNetworkLevelAndAreConverted) {
    Collector collector;
    SyslogSender sender;
    sender.SetDestination(QHostAddress::LocalHost, collector.socket.localPort());
    sender.SetEnabled(true);
    MonitorHub hub;
    hub.SetSyslog(&sender);
    hub.SetNetworkLevel(0);
    hub.AddNetworkLine(1, "Pinged by 127.0.0.1");           // level 1: not shown, not sent
    hub.AddSerialLine(0, "Switched to port /dev/ttyS0");    // serial lines never go to syslog
    hub.AddNetworkLine(0, "Connecting from 127.0.0.1:5000");
    hub.SetNetworkLevel(2);
    hub.AddNetworkLine(2, "< $FD $01 $8A $03 $F3 $FF ");
    ASSERT_TRUE(collector.WaitFor(2));
    EXPECT_EQ(collector.got.value(0), "NetworkMonitor: Connecting from 127.0.0.1:5000");
    EXPECT_EQ(collector.got.value(1), "NetworkMonitor: Send to all: Alive");

    hub.SetServiceMode(true);  // raw lines in service mode
    hub.AddNetworkLine(2, "< $FD $01 $8A $03 $F3 $FF ");
    ASSERT_TRUE(collector.WaitFor(3));
    EXPECT_EQ(collector.got.value(2), "NetworkMonitor: < $FD $01 $8A $03 $F3 $FF ");
    EXPECT_EQ(collector.got.size(), 3);
}
