/*
 * Starts the simulator, the server on the simulator's pseudo-terminal and one-off lmtctl runs, all
 * sharing one temporary configuration folder; StartSimulator must come before StartServer, which
 * needs the terminal path, and StartServer before Ctl, which uses the port it picks.
 */
#include "RelayChain.h"

#include <QElapsedTimer>
#include <QFile>

namespace lmt::test {

QString RelayChain::MissingProgram(const QStringList& programs) {
    for (const QString& p : programs)
        if (!QFile::exists(ProgramPath(p)))
            return p;
    return {};
}

bool RelayChain::StartSimulator(const QStringList& args) {
    return sim.Start(QStringList{"lmt9"} + args);
}

QString RelayChain::StartServer(const QString& readyLine) {
    port = FreeTcpUdpPort();
    if (!server.Start(ProgramPath("lmtserver"),
                      {"--headless", "--port", sim.Pty(), "--net-port", QString::number(port),
                       "--config-dir", dir.path(), "--log-level", "2"}))
        return QStringLiteral("lmtserver did not start");
    // Without the ready line the error is the last 2000 characters of standard output followed by
    // standard error.
    if (server.WaitForLine(readyLine, 10000).isNull())
        return server.AllOutput().right(2000) + server.ErrorOutput();
    return {};
}

RelayChain::CtlResult RelayChain::Ctl(const QStringList& command, quint16 atPort) {
    const int timeoutMs = 20000;
    ChildProcess ctl;
    QElapsedTimer clock;
    clock.start();
    CtlResult r;
    if (!ctl.Start(ProgramPath("lmtctl"), QStringList{"--host", "127.0.0.1", "--net-port",
                                                      QString::number(atPort ? atPort : port),
                                                      "--config-dir", dir.path()} +
                                              command))
        return r;
    // Collects lines until ReadLine gives null, on the client's exit or after 20 s without a line;
    // the exit code is read after waiting up to 20 s more.
    for (QString line; !(line = ctl.ReadLine(timeoutMs)).isNull();)
        r.out << line;
    ctl.Process()->waitForFinished(timeoutMs);
    r.ms = clock.elapsed();
    r.exitCode = ctl.ExitCode();
    r.err = ctl.ErrorOutput().trimmed();
    // The server logs every frame.
    server.Drain();
    return r;
}

} // namespace lmt::test
