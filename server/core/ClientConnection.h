#pragma once

#include "ClientSession.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace lmt::server {

// The socket side of one client: splits input into lines (LF, a CR before it
// dropped), hands them to its ClientSession, and hands in an empty line after
// each 500 ms without one. Writes whole lines at once. A line over 1,024
// characters, or 64 KiB of output the client does not read, ends the
// connection with a network-monitor line.
class ClientConnection : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int readTimeoutMs = 500;
        int maxLine = 1024;
        qint64 maxUnreadOutput = 64 * 1024;
        int closeGraceMs = 2000;  // a closing peer that reads nothing is cut off after this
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

    QPointer<QTcpSocket> socket_;
    Limits limits_;
    SessionContext& context_;
    ClientSession session_;
    QTimer readTimer_;
    QTimer holdTimer_;  // a guess waits out its address's back-off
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
