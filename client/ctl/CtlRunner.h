#pragma once

#include <ctl/CtlCommand.h>

#include <core/ClientCore.h>

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

namespace lmt::client::ctl {

struct Options {
    QString host;
    quint16 netPort = 10001;
    QString password;     // empty: none given
    int timeoutMs = 5000; // for each step: connect, login, device, answers
    QString configDir;    // LMT9.ini's folder: the installer identity of load-settings
                          // and set-clock
};

class ClockCommand;
class LogCommand;
class ReportCommand;
class SettingsCommand;

// Runs one lmtctl command on a client core: connect, log in (with the
// password a remote server asks for), make sure a device answers, do the
// command, and finish with an exit code, the output lines and one error line.
class CtlRunner : public QObject {
    Q_OBJECT
public:
    CtlRunner(ClientCore& core, Options options, Command command, QObject* parent = nullptr);
    ~CtlRunner() override;

    void Start();
    int ExitCode() const { return exitCode_; }
    const QStringList& Output() const { return output_; }
    const QString& Error() const { return error_; }
    bool Done() const { return done_; }

Q_SIGNALS:
    void Finished(int exitCode);
    // A line on how a long command gets on (the report's days).
    void Progress(const QString& line);

private:
    enum class Phase { Connecting, LoggingIn, Rights, Device, Command, Syncing, Verifying };
    enum class StatusPurpose { Login, Password, WriteSync };
    struct Chunk {
        int32_t address;
        uint8_t count;
        bool sent = false;
        bool done = false;
    };

    void Enter(Phase phase);
    void Fail(const QString& error, int exitCode = 1);
    void Succeed();
    // The end of a command that watches its own answers (settings, clock, log).
    void CommandDone(bool ok, const QStringList& output, const QString& error);
    void OnServerStatus(const ServerStatus& status);
    void OnDevicePresent();
    void RunCommand();
    void CheckInfo();
    void StartRead(int32_t address, int count);
    void PumpReads();
    void OnMemoryAnswer(const MemoryAnswer& answer);
    void ReadFinished();
    void StartWrite();
    void Verify();
    QString PhaseText() const;
    bool PrepareSettingsCommand();
    void RunSettingsCommand();
    void RunClockCommand();
    void RunLogCommand();
    void RunReportCommand();

    ClientCore& core_;
    Options options_;
    Command command_;
    Phase phase_ = Phase::Connecting;
    QTimer timeout_;
    std::deque<StatusPurpose> statusWanted_;
    bool passwordSent_ = false;
    bool displayUnit_ = false;
    bool done_ = false;
    int exitCode_ = 1;
    QStringList output_;
    QString error_;

    // info
    std::optional<QString> timeUsed_, powerCycles_, graduation_;
    // read / verify
    std::vector<Chunk> chunks_;
    int32_t readAddress_ = 0;
    QByteArray readBuffer_;
    int outstanding_ = 0;
    bool reading_ = false;
    bool verifiedOnce_ = false;

    // save-settings, load-settings
    std::unique_ptr<SettingsCommand> settings_;

    // clock, set-clock, history, owner
    std::unique_ptr<ClockCommand> clock_;

    // days, events, samples
    std::unique_ptr<LogCommand> log_;

    // report
    std::unique_ptr<ReportCommand> report_;
};

} // namespace lmt::client::ctl
