/*
 * Runs one TCP connection to the server and the client's half of its line protocol. Open starts
 * the socket under a connect timeout, and readyRead drives Feed, which splits the input into
 * bounded lines with TakeLine and routes each one to HandleStatusLine, HandleLine or
 * HandleFrameLine. HandleLine answers the greeting, the challenge and the server's STATUS itself,
 * and turns other known lines into signals; any other line is parsed as a frame into a free
 * receive slot and handed to the dispatcher. The reading_ flag and QPointer guards let a handler
 * run a nested event loop, or destroy the session, without the buffer being read twice or members
 * being touched afterwards.
 */
#include <core/ClientSession.h>

#include <Cipher.h>
#include <FrameLineCodec.h>

#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcSession, "lmt.client.session")

namespace {
// The socket buffers at most this much unread input; beyond it TCP flow control
// holds the server back until the lines have been handled.
constexpr qint64 kReadBufferLimit = 64 * 1024;
} // namespace

// The single-shot timer bounds one connection attempt. If it fires while a socket exists that is
// not yet connected, the attempt is closed and reported as ConnectFailed; a socket that connected
// in time is left alone.
ClientSession::ClientSession(ReceiveSlots& receiveSlots, QObject* parent)
    : QObject(parent), slots_(receiveSlots) {
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        if (!socket_ || socket_->state() == QAbstractSocket::ConnectedState)
            return;
        Close();
        Q_EMIT ConnectFailed(QStringLiteral("Connection timed out"));
    });
}

// The socket is a child of this object, so its signals are detached first; otherwise its
// destruction could call back into a half-destroyed session.
ClientSession::~ClientSession() {
    if (socket_)
        QObject::disconnect(socket_, nullptr, this, nullptr);
}

// Any previous socket is closed first, so the session holds at most one socket. The local copy s
// lets the error handler tell this socket from a newer one opened later.
void ClientSession::Open(const QString& host, quint16 port, int timeoutMs) {
    Close();
    socket_ = new QTcpSocket(this);
    socket_->setReadBufferSize(kReadBufferLimit);
    QTcpSocket* s = socket_;
    connect(s, &QTcpSocket::connected, this, [this] {
        connectTimer_.stop();
        qCInfo(lcSession) << "connected to" << socket_->peerName() << socket_->peerPort();
        Q_EMIT Connected();
    });
    // Errors count here only while the connect timer runs; an error on an established connection
    // is left to the disconnected signal.
    connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError) {
        if (s != socket_)
            return;
        if (connectTimer_.isActive()) { // still connecting: the attempt failed
            // The error text is taken before Close, because Close detaches the socket and queues
            // it for deletion.
            const QString error = s->errorString();
            connectTimer_.stop();
            Close();
            Q_EMIT ConnectFailed(error);
        }
    });
    connect(s, &QTcpSocket::disconnected, this, &ClientSession::OnDisconnected);
    connect(s, &QTcpSocket::readyRead, this, &ClientSession::OnReadyRead);
    // The timer starts before connectToHost because the error handler reports a failure only while
    // the timer is active.
    connectTimer_.start(timeoutMs);
    s->connectToHost(host, port);
}

// All per-connection parse state and the login count are reset even when there is no socket, so
// the next Open starts clean.
void ClientSession::Close() {
    connectTimer_.stop();
    buffer_.clear();
    discarding_ = false;
    statusLinesLeft_ = 0;
    loginTries_ = 0;
    if (!socket_)
        return;
    QTcpSocket* s = socket_;
    socket_ = nullptr;
    // Detaching first keeps the disconnected signal of this close away from OnDisconnected, so a
    // close from our side emits no ClosedByPeer.
    QObject::disconnect(s, nullptr, this, nullptr);
    // Let lines already written reach the server, then free the socket.
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    s->disconnectFromHost();
    // An unconnected socket is freed at once. Otherwise it has two seconds to flush and close
    // before it is aborted; the timer uses s as its context, so it is dropped if a normal close
    // deletes the socket first.
    if (s->state() == QAbstractSocket::UnconnectedState)
        s->deleteLater();
    else
        QTimer::singleShot(2000, s, [s] {
            s->abort();
            s->deleteLater();
        });
}

bool ClientSession::IsConnected() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

// True in any state between unconnected and connected, closing included.
bool ClientSession::IsConnecting() const {
    return socket_ && socket_->state() != QAbstractSocket::ConnectedState &&
           socket_->state() != QAbstractSocket::UnconnectedState;
}

// CR LF is appended only when missing, so "LOGIN" goes out as 7 bytes. Success means the socket
// accepted the whole line into its write buffer.
bool ClientSession::WriteLine(const QByteArray& line) {
    if (!IsConnected())
        return false;
    QByteArray whole = line;
    if (!whole.endsWith("\r\n"))
        whole += "\r\n";
    return socket_->write(whole) == whole.size();
}

void ClientSession::OnDisconnected() {
    // Lines that came in just before the close (a farewell) are handled first.
    if (!reading_ && socket_ && socket_->bytesAvailable() > 0) {
        // The QPointer catches a handler that destroyed the session, and the socket check catches
        // one that closed it; in either case Close or the destructor has already cleaned up.
        QPointer<ClientSession> self(this);
        OnReadyRead();
        if (!self || !socket_)
            return;
    }
    qCInfo(lcSession) << "connection closed by the server";
    // The peer has already closed the line, so the socket is detached and freed at once instead of
    // being given time to flush.
    QTcpSocket* s = socket_;
    socket_ = nullptr;
    connectTimer_.stop();
    buffer_.clear();
    statusLinesLeft_ = 0;
    if (s) {
        QObject::disconnect(s, nullptr, this, nullptr);
        s->deleteLater();
    }
    Q_EMIT ClosedByPeer();
}

// Returns false while no complete line is buffered. The limit is 200 bytes during a status block
// and 500 otherwise. Example: 600 bytes with no LF clear the buffer and set discarding_; the LF
// that ends that line later yields one tooLong result.
bool ClientSession::TakeLine(QString& line, bool& tooLong) {
    tooLong = false;
    const int limit = statusLinesLeft_ > 0 ? StatusLineLimit : LineLimit;
    const qsizetype nl = buffer_.indexOf('\n');
    if (nl < 0) {
        // No line end yet: an over-long line is dropped as it comes in, so the
        // buffer never holds more than one line's worth.
        if (buffer_.size() > limit + 1) {
            discarding_ = true;
            buffer_.clear();
        }
        return false;
    }
    QByteArray raw = buffer_.left(nl);
    buffer_.remove(0, nl + 1);
    if (discarding_) {
        discarding_ = false;
        tooLong = true;
        return true;
    }
    // The CR is removed before the length check, so a line of exactly limit characters followed by
    // CR passes.
    if (raw.endsWith('\r'))
        raw.chop(1);
    if (raw.size() > limit) {
        tooLong = true;
        return true;
    }
    // Latin-1 maps each byte to one character, so any byte sequence converts.
    line = QString::fromLatin1(raw);
    return true;
}

void ClientSession::OnReadyRead() {
    Feed(QByteArray());
}

void ClientSession::Feed(const QByteArray& bytes) {
    // The bytes are appended before the re-entry check, so input that arrives during a nested call
    // is kept for the outer loop.
    buffer_ += bytes;
    // A modal box opened while a line is handled runs the event loop; lines that
    // arrive meanwhile wait in the buffer until the handling has returned.
    if (reading_)
        return;
    reading_ = true;
    QPointer<ClientSession> self(this);
    // Each pass pulls whatever the socket holds, so data that arrived while a handler ran is
    // picked up without another readyRead.
    for (;;) {
        if (QTcpSocket* s = socket_; s && s->bytesAvailable() > 0)
            buffer_ += s->readAll();
        QString line;
        bool tooLong = false;
        if (!TakeLine(line, tooLong))
            break;
        if (tooLong) {
            qCWarning(lcSession) << "over-long line from the server dropped";
            statusLinesLeft_ = 0; // the rest of a status block is read as ordinary lines
            continue;
        }
        if (statusLinesLeft_ > 0)
            HandleStatusLine(line);
        else
            HandleLine(line);
        // A handler may have destroyed the session; then no member, reading_ included, may be
        // touched.
        if (!self)
            return;
    }
    reading_ = false;
}

// statusLinesLeft_ counts down from 4, so position runs from 0 to 3. Example: with 4 lines left
// the line is the version line; with 1 left it is the rights line, after which the completed
// status_ is emitted.
void ClientSession::HandleStatusLine(const QString& line) {
    const int position = 4 - statusLinesLeft_;
    --statusLinesLeft_;
    switch (position) {
    case 0:
        status_.versionLine = line;
        break;
    case 1:
        status_.deviceLine = line;
        if (line == QLatin1String("Disconnected from the LMT9") ||
            line == QLatin1String("Not connected to the LMT9"))
            status_.device = ServerStatus::Device::NoDevice;
        break;
    case 2:
        status_.clientsLine = line;
        break;
    default: {
        status_.rightsLine = line;
        // Only the four characters after the prefix decide the rights; any other text, or a line
        // without the prefix, leaves None.
        static const QString prefix = QStringLiteral("Read/ write status: ");
        status_.rights = ServerStatus::Rights::None;
        if (line.startsWith(prefix)) {
            const QString rights = line.mid(prefix.size(), 4);
            if (rights == QLatin1String("+R-W"))
                status_.rights = ServerStatus::Rights::ReadOnly;
            else if (rights == QLatin1String("+R+W"))
                status_.rights = ServerStatus::Rights::ReadWrite;
        }
        Q_EMIT ServerStatusReceived(status_);
        break;
    }
    }
}

// Only Close resets the count, and Open calls Close, so the limit applies per connection: the
// fourth attempt closes the socket and emits LoginGivenUp.
bool ClientSession::Login() {
    if (loginTries_ >= MaxLoginTries) {
        qCWarning(lcSession) << "login refused" << loginTries_ << "times; giving up";
        Close();
        Q_EMIT LoginGivenUp();
        return false;
    }
    ++loginTries_;
    WriteLine("LOGIN");
    return true;
}

// Only exact matches and a few prefixes are protocol lines; any other line is taken as a frame
// line.
void ClientSession::HandleLine(const QString& line) {
    if (line == QLatin1String("Server status")) {
        status_ = ServerStatus{};
        statusLinesLeft_ = 4;
    } else if (line == QLatin1String("STATUS")) {
        WriteLine(ClientVersionLine);
    } else if (line == QLatin1String(ServerGreeting)) {
        if (Login())
            Q_EMIT GreetingReceived();
    } else if (line == QLatin1String("SHOWBOX: PASSWORD")) {
        Q_EMIT PasswordWindow(true);
    } else if (line == QLatin1String("DESTROY: PASSWORD")) {
        Q_EMIT PasswordWindow(false);
    } else if (line.startsWith(QLatin1String("Login parameters: "))) {
        // The challenge is the 18-character prefix followed by 32 characters, 50 in all; those 32
        // go to CalculatePassword, and its result is written back.
        if (line.size() == 50)
            WriteLine(CalculatePassword(line.mid(18, 32)).toLatin1());
        else
            qCWarning(lcSession) << "challenge of the wrong length ignored";
    } else if (line == QLatin1String("Welcome!")) {
        Q_EMIT LoginAccepted();
    } else if (line == QLatin1String("See you later....")) {
        // Close runs before the signal, so observers see the session already closed, and no
        // ClosedByPeer follows.
        Close();
        Q_EMIT FarewellReceived();
    } else if (line == QLatin1String("You must login first!")) {
        if (Login())
            Q_EMIT LoginRetry();
    } else if (line == QLatin1String("You didn't login. Goodbye....")) {
        Q_EMIT LoginRejected();
    } else if (line.startsWith(QLatin1String("FDS: "))) {
        // The first and second data fields are passed on as the free and total counts.
        Q_EMIT FreeSlots(DataStringToHex(line, 1), DataStringToHex(line, 2));
    } else if (line == QLatin1String("Maximum number of allowed clients is connected")) {
        Q_EMIT MaximumClients();
    } else {
        HandleFrameLine(line);
    }
}

// The line is parsed straight into a free receive slot, and only an accepted frame is handed to
// the dispatcher. A badly formed line is dumped from the line's own tokens; the other rejections
// are dumped from the raw bytes the parser stored in the slot.
void ClientSession::HandleFrameLine(const QString& line) {
    const int number = slots_.FindFreeRXMessageSlot();
    if (number < 0) {
        // Each frame is handed over before the next line is read, so this means
        // the dispatcher left slots full; dropping beats waiting for ever.
        qCWarning(lcSession) << "all receive slots full; frame line dropped";
        return;
    }
    RXMessageSlot& slot = slots_.Slot(number);
    const FrameLineResult result = ParseFrameLine(line, slot);
    switch (result) {
    case FrameLineResult::Accepted:
        if (dispatch_)
            dispatch_();
        return;
    case FrameLineResult::BadlyFormed: {
        const std::vector<uint8_t> tokens = LineTokens(line);
        Q_EMIT FrameDropped(result, TokenDump(tokens.data(), int(tokens.size())));
        return;
    }
    case FrameLineResult::InvalidShape:
        Q_EMIT FrameDropped(result, TokenDump(slot.RawFrame.data(), slot.RawCount));
        return;
    case FrameLineResult::InvalidByte:
    case FrameLineResult::BadCrc:
        qCDebug(lcSession) << "frame dropped:" << line;
        Q_EMIT FrameDropped(result, TokenDump(slot.RawFrame.data(), slot.RawCount));
        return;
    }
}

} // namespace lmt::client
