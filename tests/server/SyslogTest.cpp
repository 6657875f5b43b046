#include <core/MonitorHub.h>
#include <core/SyslogSender.h>

#include <support/SyslogCollector.h>

#include <gtest/gtest.h>

using namespace lmt::server;
using lmt::test::SyslogCollector;

TEST(Syslog, SendsTheTextAloneAsOneDatagram) {
    SyslogCollector collector;
    SyslogSender sender;
    sender.SetDestination(QHostAddress::LocalHost, collector.Port());
    sender.LogMessage("not sent while disabled");
    sender.SetEnabled(true);
    sender.LogMessage("Starting LMT9 server");
    ASSERT_TRUE(collector.WaitForCount(1));
    EXPECT_EQ(collector.Got().first(), "Starting LMT9 server");
}

TEST(Syslog, NetworkLinesFollowTheNetworkLevelAndAreConverted) {
    SyslogCollector collector;
    SyslogSender sender;
    sender.SetDestination(QHostAddress::LocalHost, collector.Port());
    sender.SetEnabled(true);
    MonitorHub hub;
    hub.SetSyslog(&sender);
    hub.SetNetworkLevel(0);
    hub.AddNetworkLine(1, "Pinged by 127.0.0.1");        // level 1: not shown, not sent
    hub.AddSerialLine(0, "Switched to port /dev/ttyS0"); // serial lines never go to syslog
    hub.AddNetworkLine(0, "Connecting from 127.0.0.1:5000");
    hub.SetNetworkLevel(2);
    hub.AddNetworkLine(2, "< $FD $01 $8A $03 $F3 $FF ");
    ASSERT_TRUE(collector.WaitForCount(2));
    EXPECT_EQ(collector.Got().value(0), "NetworkMonitor: Connecting from 127.0.0.1:5000");
    EXPECT_EQ(collector.Got().value(1), "NetworkMonitor: Send to all: Alive");

    hub.SetServiceMode(true); // raw lines in service mode
    hub.AddNetworkLine(2, "< $FD $01 $8A $03 $F3 $FF ");
    ASSERT_TRUE(collector.WaitForCount(3));
    EXPECT_EQ(collector.Got().value(2), "NetworkMonitor: < $FD $01 $8A $03 $F3 $FF ");
    EXPECT_EQ(collector.Got().size(), 3);
}
