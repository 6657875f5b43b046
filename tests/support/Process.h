#pragma once

#include <support/LineBuffer.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace lmt::test {

// Path of one of our programs in the build tree ("lmtsim", "lmtserver", ...).
QString ProgramPath(const QString& name);

// A child process that is killed when the object goes away, with line-wise
// access to its standard output. Every wait has a time-out.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program; false when it did not start within the time-out.
    bool Start(const QString& program, const QStringList& args, int timeoutMs = 5000);
    // Next complete line of standard output (without line end), or a null
    // string when none came within the time-out or the process ended.
    QString ReadLine(int timeoutMs = 5000);
    // Reads lines until one contains `needle`; returns it, or a null string.
    QString WaitForLine(const QString& needle, int timeoutMs = 5000);
    // Everything the process wrote to standard output so far, lines taken or not.
    QString AllOutput() const { return QString::fromUtf8(all_); }
    QString ErrorOutput();
    // Takes in what the process wrote so far, without waiting: a chatty
    // process whose pipe is never read stops when the pipe is full.
    void Drain();
    void Write(const QByteArray& bytes);
    // SIGTERM, then wait; false when it did not end in time (it is then killed).
    bool Terminate(int timeoutMs = 5000);
    int ExitCode() const { return proc_ ? proc_->exitCode() : -1; }
    QProcess* Process() { return proc_.get(); }
    bool Running() const { return proc_ && proc_->state() != QProcess::NotRunning; }

private:
    std::unique_ptr<QProcess> proc_;
    LineBuffer lines_;
    QByteArray all_;
};

// lmtsim on a pseudo-terminal: starts it and reads its "PTY <path>" line.
class SimProcess : public ChildProcess {
public:
    // args after "lmtsim", e.g. {"lmt9", "--baud", "0"}
    bool Start(const QStringList& args, int timeoutMs = 5000);
    const QString& Pty() const { return pty_; }

private:
    QString pty_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
quint16 FreeTcpPort();
// A port free for both TCP and UDP on 127.0.0.1 (the server uses one number for both).
quint16 FreeTcpUdpPort();

} // namespace lmt::test
