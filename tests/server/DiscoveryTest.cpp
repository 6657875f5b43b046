/*
 * Exercises the UDP discovery responder bound to localhost on a free port. Each test records every
 * MonitorHub LineAdded emission as "level text", sends datagrams from a bound client socket, and
 * waits with WaitForSignal plus a predicate rather than sleeping. The first test shows that only
 * the exact request text earns a reply while every datagram is logged as a ping. The second shows
 * that a burst from one address is logged a few times and then summed into one line, while every
 * request is still answered.
 */
#include "Wait.h"
#include <core/Discovery.h>
#include <core/MonitorHub.h>

#include <support/Process.h>

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace lmt::server;

TEST(Discovery, AnswersTheExactRequestOnlyAndLogsEveryPing) {
    MonitorHub monitors;
    QStringList lines;
    QObject::connect(&monitors, &MonitorHub::LineAdded,
                     [&](MonitorKind, int level, const QString& text) {
                         lines << QString::number(level) + ' ' + text;
                     });
    Discovery discovery(monitors);
    const quint16 port = lmt::test::FreeTcpUdpPort();
    ASSERT_TRUE(discovery.Activate({QHostAddress::LocalHost}, port));

    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
    QList<QByteArray> answers;
    // One readyRead can cover several queued datagrams, so the handler drains all of them in a
    // loop.
    QObject::connect(&client, &QUdpSocket::readyRead, [&] {
        while (client.hasPendingDatagrams())
            answers << client.receiveDatagram().data();
    });

    // With a line end it is not the request: logged as a ping, not answered.
    client.writeDatagram("Request for LMT9 server\n", QHostAddress::LocalHost, port);
    ASSERT_TRUE(lmt::WaitForSignal(&monitors, &MonitorHub::LineAdded, 2000,
                                   [&] { return lines.size() == 1; }));
    EXPECT_EQ(lines.first(), "1 Pinged by 127.0.0.1");

    client.writeDatagram("Request for LMT9 server", QHostAddress::LocalHost, port);
    ASSERT_TRUE(lmt::WaitForSignal(&client, &QUdpSocket::readyRead, 2000,
                                   [&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<QByteArray>({"Hello!"}));
    // The exact request is also logged as a ping, so the count is now two, one per datagram
    // received.
    EXPECT_EQ(lines.size(), 2);
}

TEST(Discovery, AFloodOfPingsIsSummedUpPerAddressAndSecond) {
    MonitorHub monitors;
    QStringList lines;
    QObject::connect(&monitors, &MonitorHub::LineAdded,
                     [&](MonitorKind, int level, const QString& text) {
                         lines << QString::number(level) + ' ' + text;
                     });
    Discovery discovery(monitors);
    const quint16 port = lmt::test::FreeTcpUdpPort();
    ASSERT_TRUE(discovery.Activate({QHostAddress::LocalHost}, port));
    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
    int answers = 0;
    QObject::connect(&client, &QUdpSocket::readyRead, [&] {
        while (client.hasPendingDatagrams())
            answers += client.receiveDatagram().data() == "Hello!" ? 1 : 0;
    });
    for (int i = 0; i < 50; ++i)
        client.writeDatagram("Request for LMT9 server", QHostAddress::LocalHost, port);
    // Every request is answered; the lines are three and one sum.
    ASSERT_TRUE(lmt::WaitForSignal(&monitors, &MonitorHub::LineAdded, 3000,
                                   [&] { return lines.size() == 4; }));
    // Worked count: 50 requests give three single ping lines and one sum line whose 47 covers the
    // rest, 3 + 47 = 50.
    EXPECT_EQ(lines, QStringList({"1 Pinged by 127.0.0.1", "1 Pinged by 127.0.0.1",
                                  "1 Pinged by 127.0.0.1",
                                  "1 Pinged by 127.0.0.1: 47 more times in the last second"}));
    // The reply count is checked on its own because summing affects only the log; the wait also
    // covers replies still queued on the socket.
    EXPECT_TRUE(
        lmt::WaitForSignal(&client, &QUdpSocket::readyRead, 2000, [&] { return answers == 50; }));
}
