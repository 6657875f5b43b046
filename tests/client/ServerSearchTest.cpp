// The broadcast search against answers that do not stop: forged or repeated
// "Hello!"s give each address one question, a few per search, and the search
// ends at its deadline whatever keeps arriving.

#include <core/SearchAnswers.h>
#include <core/ServerSearch.h>

#include <Wait.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace lmt;
using namespace lmt::client;

namespace {

// Servers on 127.0.0.2, 127.0.0.3, ... that answer the search with a stream
// of "Hello!"s (and other datagrams) for as long as they live.
struct Flood {
    QUdpSocket listener; // where the request goes
    std::vector<std::unique_ptr<QUdpSocket>> senders;
    QHostAddress client;
    quint16 clientPort = 0;
    QTimer timer;

    explicit Flood(int servers) {
        EXPECT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
        for (int i = 0; i < servers; ++i) {
            auto s = std::make_unique<QUdpSocket>();
            EXPECT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i)), 0));
            senders.push_back(std::move(s));
        }
        QObject::connect(&listener, &QUdpSocket::readyRead, [this] {
            while (listener.hasPendingDatagrams()) {
                const QNetworkDatagram d = listener.receiveDatagram(512);
                client = d.senderAddress();
                clientPort = quint16(d.senderPort());
                timer.start(5);
            }
        });
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (const auto& s : senders) {
                for (int n = 0; n < 20; ++n)
                    s->writeDatagram("Hello!", client, clientPort);
                s->writeDatagram("Hello?", client, clientPort);
            }
        });
    }
};

TEST(ServerSearch, ManyServersGiveAFewQuestionsEachAddressOnce) {
    Flood flood(12);
    ServerSearch search(flood.listener.localPort(), QHostAddress(QHostAddress::LocalHost));
    QString error;
    ASSERT_TRUE(search.Activate(&error)) << error.toStdString();
    QStringList asked;
    search.Start([&asked](const QString& address) {
        asked << address;
        return false;
    });
    ASSERT_TRUE(WaitForSignal(&search, &ServerSearch::Finished, 5000));
    EXPECT_EQ(asked.size(), SearchAnswers::MaxOffers);
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()).size(), asked.size());
    for (const QString& a : asked)
        EXPECT_TRUE(a.startsWith(QLatin1String("127.0.0."))) << a.toStdString();
}

TEST(ServerSearch, AnswersThatNeverStopEndAtTheDeadline) {
    Flood flood(1);
    ServerSearch search(flood.listener.localPort(), QHostAddress(QHostAddress::LocalHost));
    ASSERT_TRUE(search.Activate(nullptr));
    QStringList asked;
    QElapsedTimer clock;
    clock.start();
    search.Start(
        [&asked](const QString& address) {
            asked << address;
            return false;
        },
        100, 500);
    ASSERT_TRUE(WaitForSignal(&search, &ServerSearch::Finished, 5000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(asked, QStringList{QStringLiteral("127.0.0.2")});
}

} // namespace
