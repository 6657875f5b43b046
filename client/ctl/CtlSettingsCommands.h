#pragma once

#include <ctl/CtlCommand.h>

#include <core/SettingsFile.h>
#include <core/SettingsFromFile.h>
#include <core/SettingsToFile.h>
#include <core/UploadHistory.h>

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace lmt::client {
class ClientCore;
}

namespace lmt::client::ctl {

// save-settings FILE, load-settings FILE [--activate], show-settings FILE,
// diff-settings FILE1 FILE2.
bool IsSettingsVerb(const QString& verb);
std::optional<Command> ParseSettingsCommand(const QStringList& words, QString* error);

// show-settings and diff-settings read files only: no server, no limiter.
bool IsOffline(Command::Kind kind);
// Runs one of them; returns the exit code (0, or 1 with `error` set).
int RunOfflineSettingsCommand(const Command& command, QStringList& output, QString& error);

// A settings file in words: "Threshold: 100 dBA", "Output level: -3.5 dB", ...,
// a line per day of the week and one per daylight-saving year.
QStringList ShowSettingsLines(const SettingsFile& file);
// What differs between two files, a line per value: "Threshold: 100 dBA -> 96 dBA".
QStringList DiffSettingsLines(const SettingsFile& first, const SettingsFile& second);

// save-settings and load-settings on a client core whose limiter answers:
// the same transfers as the client's "To file" and "From file". load-settings
// records the change with the installer identity of LMT9.ini in configDir and
// fails, naming the block, when the limiter did not keep what was written.
// Every wait ends after the time-out; a transfer that stops says what was not
// read, or which writes reached the limiter.
class SettingsCommand : public QObject {
    Q_OBJECT
public:
    SettingsCommand(ClientCore& core, Command command, QString configDir, int timeoutMs,
                    QObject* parent = nullptr);
    ~SettingsCommand() override;

    // load-settings: reads the file first; false with the error when it is not
    // a settings file (then nothing is sent).
    bool Prepare(QString* error);
    void Start();

Q_SIGNALS:
    void Done(bool ok, const QStringList& output, const QString& error);

private:
    void Saved(BlockReader::Result result);
    void Loaded(SettingsFromFile::Outcome outcome);
    void WaitForServer();
    // Why a transfer stopped: the connection, the device, or the time-out.
    QString Gone() const;
    // Which writes of a load that stopped reached the limiter.
    QString LoadState() const;
    void Finish(bool ok, const QString& error = {});

    ClientCore& core_;
    Command command_;
    QString configDir_;
    int timeoutMs_;
    QTimer quiet_; // the server has not sent the last writes within timeoutMs_
    SettingsFile file_;
    UploadHistory history_;
    SettingsToFile toFile_;
    SettingsFromFile fromFile_;
    QStringList output_;
    bool syncing_ = false;
    bool done_ = false;
};

} // namespace lmt::client::ctl
