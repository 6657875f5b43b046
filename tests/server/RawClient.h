#pragma once

#include "Cipher.h"
#include "Wait.h"

#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

// A raw TCP client of the server: reads whole lines, every wait with a time-out.
struct RawClient {
    QTcpSocket socket;
    QByteArray buffer;

    bool Connect(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(2000);
    }
    QString ReadLine(int ms = 2000) {
        auto take = [&]() -> bool {
            buffer += socket.readAll();
            return buffer.contains('\n');
        };
        if (!take() && !lmt::WaitForSignal(&socket, &QTcpSocket::readyRead, ms, take))
            return QString();
        const int nl = int(buffer.indexOf('\n'));
        QByteArray line = buffer.left(nl);
        buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return QString::fromLatin1(line);
    }
    // Reads until a line starting with prefix; returns it (null on time-out).
    // Lines passed over are kept in `skipped`.
    QString WaitFor(const QString& prefix, int ms = 3000, QStringList* skipped = nullptr) {
        for (int i = 0; i < 500; ++i) {
            const QString line = ReadLine(ms);
            if (line.isNull() || line.startsWith(prefix))
                return line;
            if (skipped)
                *skipped << line;
        }
        return QString();
    }
    void Send(const QByteArray& line) { socket.write(line + "\r\n"); }
    bool WaitClosed(int ms = 3000) {
        return socket.state() == QAbstractSocket::UnconnectedState ||
               lmt::WaitForSignal(&socket, &QTcpSocket::disconnected, ms);
    }
    // Greeting, LOGIN, the handshake answer: a local client then has full rights.
    bool LogIn() {
        if (ReadLine() != QLatin1String("LUMOR LMT9 communications server"))
            return false;
        Send("LOGIN");
        const QString params = ReadLine();
        Send(lmt::Calculatepass(params.mid(18)).toLatin1());
        return WaitFor("Welcome!") == QLatin1String("Welcome!") &&
               ReadLine() == QLatin1String("STATUS");
    }
};

// A syslog collector on 127.0.0.1 that keeps every datagram.
struct SyslogCollector {
    QUdpSocket socket;
    QStringList got;
    SyslogCollector() {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams())
                got << QString::fromLatin1(socket.receiveDatagram().data());
        });
    }
    quint16 Port() const { return socket.localPort(); }
    bool Has(const QString& text) const { return got.contains(text); }
    bool WaitFor(const QString& text, int ms = 3000) {
        return Has(text) || lmt::WaitForSignal(&socket, &QUdpSocket::readyRead, ms,
                                               [&] { return Has(text); });
    }
};
