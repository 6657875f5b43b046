#pragma once

#include <support/LineBuffer.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

namespace lmt::test {

// A network client of lmtserver that speaks its line protocol by hand, as
// `nc` would: whole lines in, lines with CR LF out. Every wait has a time-out;
// a read that times out gives a null string.
class RawClient {
public:
    bool Connect(quint16 port, int timeoutMs = 2000);
    QString ReadLine(int timeoutMs = 2000);
    // Reads until a line that starts with prefix and returns it (null when no
    // line came within the time-out). Lines passed over are kept in `skipped`.
    QString WaitFor(const QString& prefix, int timeoutMs = 3000, QStringList* skipped = nullptr);
    void Send(const QByteArray& line);
    bool WaitClosed(int timeoutMs = 3000);

    // Greeting, LOGIN, the handshake answer: a local client then has full rights.
    bool LogIn();
    // Greeting, LOGIN, then a password instead of the answer (the master word).
    bool LogInWith(const QByteArray& password);

    QTcpSocket socket;

private:
    LineBuffer lines_;
};

} // namespace lmt::test
