#pragma once

#include <core/ReceiveSlots.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace lmt::client {

// The four lines after "Server status", as far as the client uses them.
struct ServerStatus {
    enum class Device { Unchanged, NoDevice };
    enum class Rights { None, ReadOnly, ReadWrite };
    QString versionLine;
    QString deviceLine;
    QString clientsLine;
    QString rightsLine;
    Device device = Device::Unchanged;
    Rights rights = Rights::None;
};

// Our answer to the server's "STATUS".
inline constexpr const char* ClientVersionLine = "LMT9 Client V1.0 build 3";
inline constexpr const char* ServerGreeting = "LUMOR LMT9 communications server";

// One connection to lmtserver and the client's side of its line protocol: it
// answers the greeting and the challenge, reads the status block, follows the
// FDS lines and turns frame lines into receive slots.
//
// It runs on the thread that owns the socket, driven by readyRead. A filled
// slot is handed to the dispatcher by a direct call, and no further line is
// read until that call returns (also when the dispatcher opens a modal box and
// the event loop runs meanwhile), so at most one frame is in flight and the
// slot is free again before the next line is parsed.
class ClientSession : public QObject {
    Q_OBJECT
public:
    static constexpr int LineLimit = 500;       // ordinary lines
    static constexpr int StatusLineLimit = 200; // the lines of the status block
    // "LOGIN" lines per connection. lmtserver hangs up after three failed
    // lines; a server that goes on answering "You must login first!" is not
    // one to talk to.
    static constexpr int MaxLoginTries = 3;

    explicit ClientSession(ReceiveSlots& receiveSlots, QObject* parent = nullptr);
    ~ClientSession() override;

    // Runs the dispatcher on the filled slots; called once per accepted frame.
    void SetHandOver(std::function<void()> dispatch) { dispatch_ = std::move(dispatch); }

    // Starts connecting; Connected or ConnectFailed follows.
    void Open(const QString& host, quint16 port, int timeoutMs);
    // Closes the connection from our side (no ClosedByPeer).
    void Close();
    bool IsConnected() const;
    bool IsConnecting() const;

    // Writes one line (CR LF appended) as one unit; false without a connection.
    bool WriteLine(const QByteArray& line);
    // Bytes from the server, as the socket delivers them: split into lines
    // (bounded) and handled in order. What the socket reads goes through here.
    void Feed(const QByteArray& bytes);

Q_SIGNALS:
    void Connected();
    void ConnectFailed(const QString& error);
    void ClosedByPeer();

    void GreetingReceived();        // "LOGIN" has been written
    void LoginRetry();              // "You must login first!": "LOGIN" written again
    void LoginGivenUp();            // MaxLoginTries were refused: the socket is closed
    void LoginAccepted();           // "Welcome!"
    void FarewellReceived();        // "See you later....": the socket is closed
    void LoginRejected();           // "You didn't login. Goodbye...."
    void MaximumClients();          // the refusal line
    void PasswordWindow(bool show); // "SHOWBOX: PASSWORD" / "DESTROY: PASSWORD"
    void ServerStatusReceived(const lmt::client::ServerStatus& status);
    void FreeSlots(int free, int total); // "FDS: " line
    // A frame line that was dropped with a diagnostic (service mode boxes).
    void FrameDropped(lmt::client::FrameLineResult result, const QString& dump);

private:
    void OnReadyRead();
    void OnDisconnected();
    // Writes "LOGIN", or gives up (closes) after MaxLoginTries; true when written.
    bool Login();
    void HandleLine(const QString& line);
    void HandleStatusLine(const QString& line);
    void HandleFrameLine(const QString& line);
    bool TakeLine(QString& line, bool& tooLong);

    ReceiveSlots& slots_;
    std::function<void()> dispatch_;
    QTcpSocket* socket_ = nullptr;
    QTimer connectTimer_;
    QByteArray buffer_;
    bool discarding_ = false; // inside an over-long line, dropping up to its LF
    bool reading_ = false;    // inside OnReadyRead (guards re-entry from nested loops)
    int statusLinesLeft_ = 0; // lines of the status block still due
    int loginTries_ = 0;      // "LOGIN" lines written on this connection
    ServerStatus status_;
};

} // namespace lmt::client
