#pragma once

#include <ctl/CtlCommand.h>

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace lmt {
class Clock;
struct LimiterStatus;
} // namespace lmt

namespace lmt::client {
class ClientCore;
class UploadHistory;
struct MemoryAnswer;
} // namespace lmt::client

namespace lmt::client::ctl {

// clock, set-clock, history, owner: the words and their parsing.
bool IsClockVerb(const QString& verb);
std::optional<Command> ParseClockCommand(const QStringList& words, QString* error);

// One of the commands above, run once the limiter answers, on the same core
// units as the windows: the clock registers and the hour of summer time, the
// upload history (set-clock records its change with the installer identity of
// LMT9.ini in the configuration folder), the owner information. Done comes
// once, after Start() has returned.
class ClockCommand : public QObject {
    Q_OBJECT
public:
    ClockCommand(ClientCore& core, const Command& command, QString configDir, int timeoutMs,
                 const Clock& clock, QObject* parent = nullptr);
    ~ClockCommand() override;

    void Start();

Q_SIGNALS:
    void Done(bool ok, const QStringList& output, const QString& error);

private:
    enum class Step { Idle, Reading, Recording, Syncing, Verifying, Finished };
    void ReadClockAndStatus();
    void OnAnswer(const MemoryAnswer& answer);
    void OnStatus(const LimiterStatus& status);
    void ShowClock();
    void SetClock();
    void Sync();
    void Verify();
    void ShowHistory();
    void ReadOwner();
    void Finish(bool ok, const QString& error = {});
    void Watch();

    ClientCore& core_;
    Command command_;
    QString configDir_;
    const Clock& clock_;
    std::unique_ptr<UploadHistory> history_;
    QTimer timeout_;
    Step step_ = Step::Idle;
    QStringList output_;
    // clock, set-clock
    std::optional<QByteArray> registers_;
    std::optional<bool> daylightSaving_;
    std::optional<uint8_t> marker_;
    QDateTime written_;
    // owner
    QByteArray owner_;
    std::vector<bool> ownerReceived_;
    int ownerMissing_ = 0;
};

} // namespace lmt::client::ctl
