#pragma once

#include <core/ClientSession.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace lmt::server {

// The socket side of one client: splits input into lines (LF, a CR before it
// dropped), hands them to its ClientSession, and hands in an empty line after
// each 500 ms without one. Writes whole lines at once. A line over 1,024
// characters, 64 KiB of output the client does not read, output that has
// waited a minute without a byte reaching the client (counting what the
// system's send queue holds), or a login not done within 10 s ends the
// connection with a network-monitor line.
class ClientConnection : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int readTimeoutMs = 500;
        int maxLine = 1024;
        qint64 maxUnreadOutput = 64 * 1024;
        int closeGraceMs = 2000;     // a closing peer that reads nothing is cut off after this
        int loginDeadlineMs = 10000; // from the greeting to "Welcome!", LOGIN lines or not
        int stallMs = 60000;         // output waiting this long without any of it delivered
    };

    ClientConnection(QTcpSocket* socket, ClientId id, QString peer, SessionContext& context,
                     Limits limits, QObject* parent = nullptr);
    ~ClientConnection() override;

    ClientSession& Session() { return session_; }
    const ClientSession& Session() const { return session_; }
    ClientId Id() const { return session_.Id(); }
    const QString& Peer() const { return session_.Peer(); }
    quint16 PeerPort() const;
    bool IsOpen() const { return !closing_; }

    // Writes one line (LF added).
    void SendLine(const QString& line);
    // Writes the line, then closes once it is out.
    void CloseWith(const QString& lastLine);
    // Drops the connection at once.
    void Abort();

    // A transmit slot became free: a frame line waiting for one goes on.
    void RetryWaitingLine();
    bool WaitingForSlot() const { return pause_ == Pause::Slot; }

Q_SIGNALS:
    // The connection is over (either side); emitted once.
    void Closed(lmt::server::ClientConnection* connection);

private:
    void OnReadyRead();
    void OnTimeout();
    void ProcessInput();
    void Handle(const QString& line);
    void BeginClose();
    void Finish();
    void Resume();
    void OnLoginDeadline();
    void CheckOutput();
    qint64 PendingOutput() const;

    QPointer<QTcpSocket> socket_;
    Limits limits_;
    SessionContext& context_;
    ClientSession session_;
    QTimer readTimer_;
    QTimer holdTimer_; // a guess waits out its address's back-off
    QTimer loginTimer_;
    QTimer outputTimer_; // runs while output waits
    QElapsedTimer clock_;
    qint64 queued_ = 0;    // bytes handed to the socket in all
    qint64 delivered_ = 0; // of them, known to have left the system's send queue
    qint64 lastProgress_ = 0;
    QByteArray buffer_;
    QString waitingLine_;
    // While paused, the line in waitingLine_ is handed in again and nothing
    // else is read.
    enum class Pause { None, Slot, Backoff };
    Pause pause_ = Pause::None;
    bool closing_ = false;
    bool finished_ = false;
};

} // namespace lmt::server
