/*
 * Implements a loopback test server that accepts one client at a time and splits its bytes into
 * lines. OnLine runs each line through a small protocol. Before login it handles only the
 * challenge and answer; after login it handles the status request, password lines and frame lines.
 * Frame lines are decoded into LimiterMessage objects and handed to onFrame. FakeLimiter plugs
 * into onFrame and answers like a limiter from three byte maps. The Wait helpers block on the
 * server's signals until a condition over received lines or the connection holds.
 */
#include "FakeServer.h"

#include <Cipher.h>
#include <Frame.h>
#include <Wait.h>

#include <QRandomGenerator>

namespace lmt::test {

FakeServer::FakeServer() {
    // Port 0 lets the system choose a free port, which Port() reports.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* s = server_.nextPendingConnection();
        // A second client gets the refusal text and is dropped, while conn_ stays on the first.
        if (conn_) { // one client at a time
            s->write("Maximum number of allowed clients is connected\r\n");
            s->disconnectFromHost();
            return;
        }
        conn_ = s;
        // Login state and buffered bytes are reset so nothing from an earlier client carries over.
        loggedIn_ = false;
        lines_ = LineBuffer();
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            lines_.Append(s->readAll());
            while (const auto line = lines_.TakeLine())
                OnLine(QString::fromLatin1(*line));
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            // Only the current socket clears conn_, so a newer connection is left untouched.
            if (conn_ == s)
                conn_ = nullptr;
            s->deleteLater();
            Q_EMIT ConnectionClosed();
        });
        if (greet)
            s->write("LUMOR LMT9 communications server\r\n");
        Q_EMIT ConnectionArrived();
    });
}

FakeServer::~FakeServer() {
    // The sockets die with the server below; none may call back into us then.
    QObject::disconnect(&server_, nullptr, this, nullptr);
    // Accepted sockets are children of the QTcpServer and are destroyed with it after this body
    // runs.
    for (QTcpSocket* s : server_.findChildren<QTcpSocket*>())
        QObject::disconnect(s, nullptr, this, nullptr);
}

void FakeServer::Send(const QByteArray& line) {
    // With no client connected, the line is dropped.
    if (conn_)
        conn_->write(line + '\n');
}

void FakeServer::SendFrame(const LimiterMessage& message) {
    Send(FrameToLine(message).toLatin1());
}

void FakeServer::SendStatusBlock() {
    Send("Server status");
    Send("LMT9 communication server V1.0 build 2");
    Send(deviceLine.toLatin1());
    Send("Currently 1 clients are connected.");
    Send("Read/ write status: " + rights.toLatin1());
}

void FakeServer::CloseConnection() {
    if (conn_)
        conn_->disconnectFromHost();
}

QStringList FakeServer::FrameLines() const {
    QStringList frames;
    for (const QString& l : received_)
        if (l.startsWith(QLatin1String("$FD ")))
            frames << l;
    return frames;
}

bool FakeServer::WaitForLine(const std::function<bool(const QString&)>& pred, int timeoutMs) {
    // Scans every stored line, not just the newest, so lines that arrived before the call also
    // satisfy the wait.
    auto seen = [this, pred] {
        for (const QString& l : received_)
            if (pred(l))
                return true;
        return false;
    };
    return WaitForSignal(this, &FakeServer::LineReceived, timeoutMs, seen);
}

bool FakeServer::WaitForConnection(int timeoutMs) {
    return WaitForSignal(this, &FakeServer::ConnectionArrived, timeoutMs,
                         [this] { return conn_ != nullptr; });
}

void FakeServer::OnLine(const QString& line) {
    received_ << line;
    // Until login succeeds, every line lands in this branch, so STATUS, passwords and frames are
    // not handled.
    if (!loggedIn_ && answerLogin) {
        if (line == QLatin1String("LOGIN")) {
            challenge_.clear();
            // The challenge is 32 random uppercase letters.
            for (int i = 0; i < 32; ++i)
                challenge_ += QChar('A' + QRandomGenerator::global()->bounded(26));
            Send("Login parameters: " + challenge_.toLatin1());
        } else if (!challenge_.isEmpty() && line == Calculatepass(challenge_)) {
            loggedIn_ = true;
            Send("Welcome!");
            Send("STATUS");
            // Rights drop to -R-W until a correct password line arrives.
            if (askPassword) {
                rights = QStringLiteral("-R-W");
                Send("SHOWBOX: PASSWORD");
            }
        } else if (!line.isEmpty()) {
            challenge_.clear();
            Send("You must login first!");
        }
    } else if (line == QLatin1String("STATUS") && answerStatus) {
        SendStatusBlock();
    } else if (line.startsWith(QLatin1String("LMT PASSWORD: "))) {
        QByteArray text;
        // mid(14) skips the 14-character "LMT PASSWORD: " prefix.
        const bool ok = ExtractData(line.mid(14), text);
        // An empty password never grants rights; a wrong or undecodable one sets -R-W.
        if (ok && !password.isEmpty() && text == password.toLatin1()) {
            rights = QStringLiteral("+R+W");
            Send("DESTROY: PASSWORD");
        } else {
            rights = QStringLiteral("-R-W");
        }
    } else if (line.startsWith(QLatin1String("$FD ")) && onFrame) {
        // Tokens back to wire bytes, then through the link's frame reader.
        QByteArray wire;
        // Each '$' followed by two hex digits becomes one byte, so "$FD $0A" gives 0xFD, 0x0A.
        for (qsizetype i = 0; i + 2 < line.size(); ++i)
            if (line[i] == QLatin1Char('$'))
                wire.append(char(line.mid(i + 1, 2).toInt(nullptr, 16)));
        // A fresh reader per line means a frame split across lines is never delivered.
        FrameReader reader;
        std::vector<FrameEvent> events;
        reader.Feed(wire, events);
        for (const FrameEvent& e : events)
            if (e.kind == FrameEvent::Kind::Frame)
                onFrame(e.message);
    }
    // Emitted after handling, so waiters see the line already stored and the state already
    // updated.
    Q_EMIT LineReceived(line);
}

FakeLimiter::FakeLimiter(FakeServer& server) : server_(server) {
    // Replaces any earlier onFrame handler; frames are recorded even while silent.
    server_.onFrame = [this](const LimiterMessage& m) {
        received << m;
        if (silent)
            return;
        switch (m.Command()) {
        case 0x83:
            server_.SendFrame(
                LimiterMessage::Make({0x84, firmware[0], firmware[1], firmware[2], firmware[3]}));
            break;
        case 0x85:
            server_.SendFrame(LimiterMessage::Make({0x86, status[0], status[1], status[2],
                                                    status[3], status[4], status[5], status[6]}));
            break;
        case 0x8A:
            server_.SendFrame(LimiterMessage::Make({0x8A}));
            break;
        case 0x88: {
            const int count = m.Data[2], bank = m.Data[3];
            // Banks 1 to 4 add 64K offsets into area1, so bank 3 with address bytes 0x12 0x34
            // gives 0x1234 + 131072 = 135732.
            const int address =
                (m.Data[4] << 8 | m.Data[5]) + (bank >= 1 && bank <= 4 ? (bank - 1) * 65536 : 0);
            // Bank 0 uses area0, bank 5 uses area2, and any other bank uses area1 with no offset.
            const QMap<int, uint8_t>& map = bank == 0 ? area0 : bank == 5 ? area2 : area1;
            LimiterMessage a;
            a.Length = uint8_t(5 + count);
            for (int i = 1; i <= 5; ++i)
                a.Data[size_t(i)] = m.Data[size_t(i)];
            // Bytes 1 to 5 are copied first, then the command is overwritten, so count, bank and
            // address echo back under 0x89.
            a.Data[1] = 0x89;
            for (int i = 0; i < count; ++i)
                a.Data[size_t(6 + i)] = map.value(address + i, 0xFF);
            CalculateCRC(a);
            server_.SendFrame(a);
            break;
        }
        case 0x87: {
            const int count = m.Data[2], bank = m.Data[3];
            const int address =
                (m.Data[4] << 8 | m.Data[5]) + (bank >= 1 && bank <= 4 ? (bank - 1) * 65536 : 0);
            QMap<int, uint8_t>& map = bank == 0 ? area0 : bank == 5 ? area2 : area1;
            for (int i = 0; i < count; ++i)
                map[address + i] = m.Data[size_t(6 + i)];
            break;
        }
        default:
            break;
        }
    };
}

} // namespace lmt::test
