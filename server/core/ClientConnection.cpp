/*
 * Handles the socket side of one TCP client. Incoming bytes collect in buffer_ up to a line limit
 * and are split at LF; Handle passes each line to the ClientSession. The session's result decides
 * whether reading goes on, pauses for a transmit slot or a back-off hold, or the connection
 * closes. While paused nothing is read, and Resume hands the held line in again. Output is tracked
 * as bytes queued against bytes still pending, and a client whose output stops moving is dropped.
 * Each way of ending reaches Finish, which emits Closed once, queued.
 */
#include "ClientConnection.h"

#include <QLoggingCategory>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

Q_LOGGING_CATEGORY(lcConnection, "lmt.server.connection")

namespace lmt::server {

ClientConnection::ClientConnection(QTcpSocket* socket, ClientId id, QString peer,
                                   SessionContext& context, Limits limits, QObject* parent)
    : QObject(parent), socket_(socket), limits_(limits), context_(context),
      session_(id, std::move(peer), context, [this](const QString& line) { SendLine(line); }) {
    // The connection takes ownership of the socket; because socket_ is a QPointer, later checks
    // see null once the socket is gone.
    socket_->setParent(this);
    session_.SetPeerPort(socket_->peerPort());
    // Lines are written whole; Nagle would hold a reply behind the client's
    // delayed ACK of the line before (~40 ms).
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Qt stops taking bytes from the system once this much waits unread, so
    // a flooding client is held back by TCP itself.
    socket_->setReadBufferSize(qint64(limits_.maxLine) * 4);
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(limits_.readTimeoutMs);
    connect(&readTimer_, &QTimer::timeout, this, &ClientConnection::OnTimeout);
    holdTimer_.setSingleShot(true);
    connect(&holdTimer_, &QTimer::timeout, this, &ClientConnection::Resume);
    connect(socket_, &QTcpSocket::readyRead, this, &ClientConnection::OnReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &ClientConnection::Finish);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket_ && socket_->state() == QAbstractSocket::UnconnectedState)
            Finish();
    });
    readTimer_.start();
    clock_.start();
    loginTimer_.setSingleShot(true);
    connect(&loginTimer_, &QTimer::timeout, this, &ClientConnection::OnLoginDeadline);
    loginTimer_.start(limits_.loginDeadlineMs);
    // A quarter of stallMs, kept between 10 and 1000 ms: the default 60000 ms gives 1000 ms.
    outputTimer_.setInterval(std::clamp(limits_.stallMs / 4, 10, 1000));
    connect(&outputTimer_, &QTimer::timeout, this, &ClientConnection::CheckOutput);
}

ClientConnection::~ClientConnection() = default;

void ClientConnection::OnLoginDeadline() {
    if (closing_ || session_.LoggedIn())
        return;
    // The deadline is shown in seconds: 10000 ms prints as 10.
    context_.NetworkMonitor(0, QStringLiteral("! ") + Peer() +
                                   QStringLiteral(": no login within %1 s; connection closed")
                                       .arg(limits_.loginDeadlineMs / 1000.0));
    CloseWith(QStringLiteral("You didn't login. Goodbye...."));
}

// What the client has not taken yet: Qt's buffer and, where the system tells,
// the socket's send queue (a client that stopped reading fills that first).
qint64 ClientConnection::PendingOutput() const {
    if (!socket_)
        return 0;
    qint64 pending = socket_->bytesToWrite();
#ifdef Q_OS_LINUX
    int queued = 0;
    const qintptr fd = socket_->socketDescriptor();
    // SIOCOUTQ gives the bytes still in the kernel's send queue; when the call fails or returns
    // zero, nothing is added.
    if (fd >= 0 && ::ioctl(int(fd), SIOCOUTQ, &queued) == 0 && queued > 0)
        pending += queued;
#endif
    return pending;
}

void ClientConnection::CheckOutput() {
    if (closing_) {
        outputTimer_.stop();
        return;
    }
    const qint64 pending = PendingOutput();
    // Bytes delivered so far: for example, 3000 queued with 1000 pending gives 2000. Any rise over
    // the last recorded figure counts as progress.
    const qint64 delivered = queued_ - pending;
    if (pending == 0 || delivered > delivered_) {
        delivered_ = delivered;
        lastProgress_ = clock_.elapsed();
        if (pending == 0)
            outputTimer_.stop();
        return;
    }
    // Stall: output is pending and none of it has left for stallMs.
    if (clock_.elapsed() - lastProgress_ >= limits_.stallMs) {
        context_.NetworkMonitor(0,
                                QStringLiteral("! ") + Peer() +
                                    QStringLiteral(": client does not read; connection dropped"));
        Abort();
    }
}

quint16 ClientConnection::PeerPort() const {
    return socket_ ? socket_->peerPort() : 0;
}

void ClientConnection::SendLine(const QString& line) {
    if (closing_ || !socket_)
        return;
    // Latin-1 gives one byte per character, so queued_ counts the same bytes that PendingOutput
    // measures.
    QByteArray bytes = line.toLatin1();
    bytes.append('\n');
    socket_->write(bytes);
    queued_ += bytes.size();
    // The stall clock starts from the first line that finds the output idle, not from the last
    // check.
    if (!outputTimer_.isActive()) {
        lastProgress_ = clock_.elapsed();
        outputTimer_.start();
    }
    // Only Qt's own buffer is checked here; the kernel queue counts only in the stall check.
    if (socket_->bytesToWrite() > limits_.maxUnreadOutput) {
        context_.NetworkMonitor(0,
                                QStringLiteral("! ") + Peer() +
                                    QStringLiteral(": client does not read; connection dropped"));
        Abort();
    }
}

void ClientConnection::CloseWith(const QString& lastLine) {
    SendLine(lastLine);
    BeginClose();
}

void ClientConnection::BeginClose() {
    // closing_ makes a second call do nothing; all timers stop, so no more reads, holds or output
    // checks follow.
    if (closing_)
        return;
    closing_ = true;
    readTimer_.stop();
    holdTimer_.stop();
    loginTimer_.stop();
    outputTimer_.stop();
    if (!socket_) {
        Finish();
        return;
    }
    // socket_ is tested again after disconnectFromHost. A peer that is still connected is aborted
    // after closeGraceMs.
    socket_->disconnectFromHost();
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        QTimer::singleShot(limits_.closeGraceMs, this, &ClientConnection::Abort);
}

void ClientConnection::Abort() {
    closing_ = true;
    readTimer_.stop();
    holdTimer_.stop();
    loginTimer_.stop();
    outputTimer_.stop();
    if (socket_)
        socket_->abort();
    Finish();
}

// finished_ ensures Closed is emitted once, even when both Abort and the socket's disconnected
// signal reach here.
void ClientConnection::Finish() {
    if (finished_)
        return;
    finished_ = true;
    closing_ = true;
    readTimer_.stop();
    holdTimer_.stop();
    loginTimer_.stop();
    outputTimer_.stop();
    // Removal from the client list waits until the caller's walk over it is done.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT Closed(this); }, Qt::QueuedConnection);
}

void ClientConnection::OnReadyRead() {
    if (pause_ == Pause::None)
        ProcessInput();
}

void ClientConnection::ProcessInput() {
    // Rechecked on each pass because Handle can start a pause or a close.
    while (!closing_ && pause_ == Pause::None && socket_) {
        int nl = int(buffer_.indexOf('\n'));
        if (nl < 0) {
            // Space up to maxLine + 2 bytes, so a full-length line with CR and LF fits: 1026 bytes
            // for the default 1024.
            const qint64 room = qint64(limits_.maxLine) + 2 - buffer_.size();
            if (room > 0 && socket_->bytesAvailable() > 0) {
                buffer_.append(socket_->read(room));
                continue;
            }
            // Without an LF, more than maxLine + 1 bytes (1025) cannot become a valid line even if
            // the last byte is a CR that gets dropped.
            if (buffer_.size() > limits_.maxLine + 1) {
                context_.NetworkMonitor(0,
                                        QStringLiteral("! ") + Peer() +
                                            QStringLiteral(": line too long; connection closed"));
                Abort();
            }
            return;
        }
        QByteArray line = buffer_.left(nl);
        buffer_.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // The length is checked after the CR is dropped, so the limit counts the line's own
        // characters.
        if (line.size() > limits_.maxLine) {
            context_.NetworkMonitor(0, QStringLiteral("! ") + Peer() +
                                           QStringLiteral(": line too long; connection closed"));
            Abort();
            return;
        }
        Handle(QString::fromLatin1(line));
    }
}

void ClientConnection::OnTimeout() {
    // An idle connection hands the session an empty line each readTimeoutMs; while paused, nothing
    // is handed in.
    if (!closing_ && pause_ == Pause::None)
        Handle(QString());
}

// Done restarts the idle timer. WaitForSlot and Hold keep the line and stop reading; a Hold is
// retried after the session's HoldMs. Closed begins the close.
void ClientConnection::Handle(const QString& line) {
    switch (session_.HandleLine(line)) {
    case ClientSession::Result::Done:
        if (!closing_)
            readTimer_.start();
        break;
    case ClientSession::Result::WaitForSlot:
        pause_ = Pause::Slot;
        waitingLine_ = line;
        readTimer_.stop();
        break;
    case ClientSession::Result::Hold:
        pause_ = Pause::Backoff;
        waitingLine_ = line;
        readTimer_.stop();
        holdTimer_.start(int(session_.HoldMs()));
        break;
    case ClientSession::Result::Closed:
        BeginClose();
        break;
    }
}

// Only a wait for a slot responds here; a back-off wait goes on only when holdTimer_ fires.
void ClientConnection::RetryWaitingLine() {
    if (pause_ == Pause::Slot)
        Resume();
}

void ClientConnection::Resume() {
    if (pause_ == Pause::None || closing_)
        return;
    pause_ = Pause::None;
    // The held line may pause again; the rest of the input is read only when it did not.
    Handle(waitingLine_);
    if (pause_ == Pause::None)
        ProcessInput();
}

} // namespace lmt::server
