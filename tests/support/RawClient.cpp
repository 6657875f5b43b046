/*
 * Speaks the server's line protocol over a loopback TCP socket: ReadLine moves the socket's bytes
 * into a line buffer and waits for readyRead until a whole line is there, WaitFor skips lines up
 * to a prefix, and the log-in helpers run the greeting, LOGIN and challenge exchange.
 */
#include <support/RawClient.h>

#include <Cipher.h>
#include <Wait.h>

#include <QHostAddress>

namespace lmt::test {

namespace {
const QString Greeting = QStringLiteral("LUMOR LMT9 communications server");
const QString ChallengePrefix = QStringLiteral("Login parameters: ");
} // namespace

bool RawClient::Connect(quint16 port, int timeoutMs) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(timeoutMs);
}

QString RawClient::ReadLine(int timeoutMs) {
    std::optional<QByteArray> line;
    // Drains the socket first, so a line already received is returned without waiting; the same
    // check goes to WaitForSignal for lines still to come.
    const auto take = [&] {
        lines_.Append(socket.readAll());
        line = lines_.TakeLine();
        return line.has_value();
    };
    if (!take() && !WaitForSignal(&socket, &QTcpSocket::readyRead, timeoutMs, take))
        return {};
    return QString::fromLatin1(*line);
}

QString RawClient::WaitFor(const QString& prefix, int timeoutMs, QStringList* skipped) {
    // The time-out is per line: a busy server may pass many lines first. The
    // cap ends a server that chatters forever.
    for (int i = 0; i < 500; ++i) {
        const QString line = ReadLine(timeoutMs);
        if (line.isNull() || line.startsWith(prefix))
            return line;
        if (skipped)
            *skipped << line;
    }
    return {};
}

void RawClient::Send(const QByteArray& line) {
    socket.write(line + "\r\n");
    socket.flush();
}

bool RawClient::WaitClosed(int timeoutMs) {
    // A socket already unconnected counts as closed without waiting.
    return socket.state() == QAbstractSocket::UnconnectedState ||
           WaitForSignal(&socket, &QTcpSocket::disconnected, timeoutMs);
}

bool RawClient::LogIn() {
    if (ReadLine() != Greeting)
        return false;
    Send("LOGIN");
    const QString challenge = ReadLine();
    if (!challenge.startsWith(ChallengePrefix))
        return false;
    // The text after the prefix goes to Calculatepass and its result is the answer; success also
    // needs STATUS as the very next line after Welcome!.
    Send(Calculatepass(challenge.mid(ChallengePrefix.size())).toLatin1());
    return WaitFor(QStringLiteral("Welcome!")) == QLatin1String("Welcome!") &&
           ReadLine() == QLatin1String("STATUS");
}

bool RawClient::LogInWith(const QByteArray& password) {
    if (ReadLine() != Greeting)
        return false;
    Send("LOGIN");
    if (!ReadLine().startsWith(ChallengePrefix))
        return false;
    Send(password);
    return WaitFor(QStringLiteral("Welcome!")) == QLatin1String("Welcome!");
}

} // namespace lmt::test
