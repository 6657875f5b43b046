#pragma once

#include "Wait.h"

#include <QHostAddress>
#include <QTcpSocket>

// A network client of the server under test, line by line, every wait with a
// time-out.
struct TestClient {
    QTcpSocket socket;
    QByteArray buffer;

    bool Connect(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(2000);
    }
    QString ReadLine(int ms = 2000) {
        const auto take = [&] {
            buffer += socket.readAll();
            return buffer.contains('\n');
        };
        if (!take() && !lmt::WaitForSignal(&socket, &QTcpSocket::readyRead, ms, take))
            return {};
        const auto nl = buffer.indexOf('\n');
        QByteArray line = buffer.left(nl);
        buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return QString::fromLatin1(line);
    }
    // Reads until a line that starts with prefix (null on time-out).
    QString WaitFor(const QString& prefix, int ms = 3000) {
        for (int i = 0; i < 200; ++i) {
            const QString line = ReadLine(ms);
            if (line.isNull() || line.startsWith(prefix))
                return line;
        }
        return {};
    }
    void Send(const QByteArray& line) {
        socket.write(line + "\r\n");
        socket.flush();
    }
    // Greeting, LOGIN, then the master word: full rights.
    bool LogInWith(const QByteArray& masterWord) {
        if (ReadLine() != QLatin1String("LUMOR LMT9 communications server"))
            return false;
        Send("LOGIN");
        if (!ReadLine().startsWith(QLatin1String("Login parameters: ")))
            return false;
        Send(masterWord);
        return WaitFor(QStringLiteral("Welcome!")) == QLatin1String("Welcome!");
    }
};
