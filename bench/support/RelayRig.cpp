/*
 * Starts the simulator and takes its pseudo-terminal from its first output line. It then starts
 * the server on that terminal with a free network port and its output discarded. The destructor
 * asks both to terminate and kills whichever is still running after five seconds.
 */
#include "RelayRig.h"

#include <QTcpServer>

#include <cstdio>

namespace lmt::bench {

// The listener closes when `s` goes out of scope, so another process may take the port before it
// is used.
quint16 FreePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

RelayRig::~RelayRig() {
    for (QProcess* p : {&server_, &sim_}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
    }
}

bool RelayRig::Start(const QDir& bin, const QStringList& simArgs) {
    sim_.start(bin.filePath(QStringLiteral("lmtsim")), QStringList{"lmt9"} + simArgs);
    // The simulator's first line names its pseudo-terminal: "PTY /dev/pts/N".
    if (!sim_.waitForStarted() || !sim_.waitForReadyRead(5000)) {
        std::fprintf(stderr, "lmtsim did not start\n");
        return false;
    }
    // Drops the four characters "PTY " from the start of the simulator's first line.
    const QString pty = QString::fromLatin1(sim_.readLine().trimmed().mid(4));
    port_ = FreePort();
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(bin.filePath(QStringLiteral("lmtserver")),
                  {"--headless", "--port", pty, "--config-dir", dir_.path(), "--net-port",
                   QString::number(port_), "--log-level", "0"});
    if (!server_.waitForStarted()) {
        std::fprintf(stderr, "lmtserver did not start\n");
        return false;
    }
    return true;
}

} // namespace lmt::bench
