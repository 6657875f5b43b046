/*
 * Runs the built programs for end-to-end tests: ChildProcess owns a QProcess and copies its
 * standard output both into a line buffer, consumed by ReadLine and WaitForLine, and into the full
 * copy AllOutput returns. SimProcess also takes the pseudo-terminal path from the simulator's
 * first line. The port helpers bind a port, read its number and release it, so another program may
 * take it first.
 */
#include <support/Process.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QTcpServer>
#include <QUdpSocket>

namespace lmt::test {

QString ProgramPath(const QString& name) {
    return QDir(QStringLiteral(LMT_BIN_DIR)).filePath(name);
}

// A process still running gets SIGTERM, then a kill if it has not ended within 3 s.
ChildProcess::~ChildProcess() {
    if (Running()) {
        proc_->terminate();
        if (!proc_->waitForFinished(3000)) {
            proc_->kill();
            proc_->waitForFinished(3000);
        }
    }
}

bool ChildProcess::Start(const QString& program, const QStringList& args, int timeoutMs) {
    proc_ = std::make_unique<QProcess>();
    proc_->setProgram(program);
    proc_->setArguments(args);
    proc_->start();
    return proc_->waitForStarted(timeoutMs);
}

QString ChildProcess::ReadLine(int timeoutMs) {
    if (!proc_)
        return {};
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (const auto line = lines_.TakeLine())
            return QString::fromUtf8(*line);
        if (deadline.hasExpired())
            return {};
        // An ended process with nothing unread gives no further line; a partial last line stays in
        // the buffer.
        if (proc_->state() == QProcess::NotRunning && proc_->bytesAvailable() == 0)
            return {};
        // At least 1 ms, so a nearly spent deadline still waits briefly instead of passing zero.
        if (proc_->bytesAvailable() == 0)
            proc_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        const QByteArray got = proc_->readAllStandardOutput();
        lines_.Append(got);
        all_ += got;
    }
}

QString ChildProcess::WaitForLine(const QString& needle, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Each read gets only what is left of the overall deadline, and a null line ends the
        // search at once.
        const QString line = ReadLine(int(qMax<qint64>(1, deadline.remainingTime())));
        if (line.isNull())
            return {};
        if (line.contains(needle))
            return line;
    }
    return {};
}

void ChildProcess::Drain() {
    // What the event loop already read in waits in the process's buffer.
    while (proc_ && (proc_->bytesAvailable() > 0 || proc_->waitForReadyRead(0))) {
        const QByteArray got = proc_->readAllStandardOutput();
        lines_.Append(got);
        all_ += got;
    }
}

QString ChildProcess::ErrorOutput() {
    return proc_ ? QString::fromUtf8(proc_->readAllStandardError()) : QString();
}

void ChildProcess::Write(const QByteArray& bytes) {
    if (!proc_)
        return;
    proc_->write(bytes);
    // Handed to the pipe now: a test that then waits on another process
    // never runs this one's event-loop writer.
    proc_->waitForBytesWritten(3000);
}

bool ChildProcess::Terminate(int timeoutMs) {
    if (!Running())
        return true;
    proc_->terminate();
    if (proc_->waitForFinished(timeoutMs))
        return true;
    proc_->kill();
    proc_->waitForFinished(3000);
    return false;
}

bool SimProcess::Start(const QStringList& args, int timeoutMs) {
    if (!ChildProcess::Start(ProgramPath(QStringLiteral("lmtsim")), args, timeoutMs))
        return false;
    const QString line = ReadLine(timeoutMs);
    // Anything but a first line "PTY <path>" with a non-empty path counts as a failed start.
    if (!line.startsWith(QStringLiteral("PTY ")))
        return false;
    pty_ = line.mid(4).trimmed();
    return !pty_.isEmpty();
}

quint16 FreeTcpPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

quint16 FreeTcpUdpPort() {
    // Each try takes a new TCP port and tests it for UDP, as the port the system picked may be
    // taken there; after 50 failures the result is 0.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer tcp;
        if (!tcp.listen(QHostAddress::LocalHost, 0))
            continue;
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, tcp.serverPort()))
            return tcp.serverPort();
    }
    return 0;
}

} // namespace lmt::test
