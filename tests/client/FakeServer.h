#pragma once

// A scripted stand-in for lmtserver in the client's unit tests: a QTcpServer on
// 127.0.0.1 that speaks the server's lines (greeting, challenge, "Welcome!",
// status block, FDS) and hands every frame line to the test, which answers as
// the limiter would.

#include <LimiterMessage.h>

#include <support/LineBuffer.h>

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace lmt::test {

class FakeServer : public QObject {
    Q_OBJECT
public:
    FakeServer();
    ~FakeServer() override;
    quint16 Port() const { return server_.serverPort(); }

    // Behaviour, set before the client connects.
    bool greet = true;        // greeting on connect
    bool answerLogin = true;  // challenge, check, "Welcome!" and "STATUS"
    bool askPassword = false; // "SHOWBOX: PASSWORD" after "Welcome!"
    bool answerStatus = true; // status block on "STATUS"
    QString deviceLine = QStringLiteral("Connected to the LMT9 at port /dev/pts/9");
    QString rights = QStringLiteral("+R+W");
    QString password; // accepted on "LMT PASSWORD: " (then rights +R+W)
    // Frames from the client; the limiter's answers go back with SendFrame.
    std::function<void(const LimiterMessage&)> onFrame;

    void Send(const QByteArray& line); // LF appended
    void SendFrame(const LimiterMessage& message);
    void SendStatusBlock();
    void CloseConnection();
    bool HasConnection() const { return conn_ != nullptr; }

    // Every line the client sent, in order.
    const QStringList& Received() const { return received_; }
    QStringList FrameLines() const;
    void ClearReceived() { received_.clear(); }
    // Waits until a received line satisfies pred (lines already in count).
    bool WaitForLine(const std::function<bool(const QString&)>& pred, int timeoutMs = 3000);
    bool WaitForLine(const QString& exact, int timeoutMs = 3000) {
        return WaitForLine([exact](const QString& l) { return l == exact; }, timeoutMs);
    }
    bool WaitForConnection(int timeoutMs = 3000);
    QString Challenge() const { return challenge_; }

Q_SIGNALS:
    void LineReceived(const QString& line);
    void ConnectionArrived();
    void ConnectionClosed();

private:
    void OnLine(const QString& line);

    QTcpServer server_;
    QPointer<QTcpSocket> conn_;
    LineBuffer lines_;
    QStringList received_;
    QString challenge_;
    bool loggedIn_ = false;
};

// A limiter behind the fake server: a byte map for reads, fixed answers for
// 83 and 85, writes stored.
class FakeLimiter {
public:
    explicit FakeLimiter(FakeServer& server);
    QMap<int, uint8_t> area0, area1, area2; // unset bytes read as FF
    uint8_t firmware[4] = {2, 1, 7, 0};
    uint8_t status[7] = {0, 0, 192, 186, 184, 35, 0};
    bool silent = false; // answers nothing
    QList<LimiterMessage> received;

private:
    FakeServer& server_;
};

} // namespace lmt::test
