#pragma once

#include <core/ConfigImage.h>
#include <core/DeviceTable.h>
#include <core/ReplyParser.h>

#include <Language.h>

#include <QObject>
#include <QString>

namespace lmt {
class Clock;
class Prompts;
} // namespace lmt

namespace lmt::config {

class CommandLink;

// Reply time-outs of the transfers, in milliseconds.
struct TransferTimeouts {
    int Identify = 1000;
    int ReadTable = 1000;
    int ReadDate = 2000;
    int TableAck = 28000; // the limiter may take this long to store a written table
    int DateAck = 2000;
};

// Download (limiter to image) and upload (image to limiter, with the clock)
// over a CommandLink, as small state machines on the event loop. The port is
// opened for the operation and closed after it. Messages go to Prompts; the
// windows follow the progress signals.
class ConfigTransfer : public QObject {
    Q_OBJECT
public:
    ConfigTransfer(CommandLink& link, ConfigImage& image, Prompts& prompts,
                   const ProgramLanguage& language, const Clock& clock, QObject* parent = nullptr);

    static constexpr int DownloadSteps = 253; // 63 + 183 + 7 received fields
    static constexpr int UploadSteps = 481;   // the characters of the write-table command

    enum class Kind { Download, Upload };
    // What a transfer is doing, for the windows to say.
    enum class Step { Idle, Identify, ReadTable, ReadDate, SendTable, TableAck, DateAck };

    void SetTimeouts(const TransferTimeouts& t) { timeouts_ = t; }

    // Each ends with Finished(ok); a second start while one runs is ignored.
    void Download(const QString& port);
    void Upload(const QString& port);
    bool Running() const { return step_ != Step::Idle; }
    // The kind of the running transfer, or of the last one once it has ended.
    Kind CurrentKind() const { return kind_; }
    const QString& CurrentPort() const { return port_; }

    // What the last replies held.
    const DeviceTable& Table() const { return table_; }
    const DeviceClock& LimiterClock() const { return limiterClock_; }

Q_SIGNALS:
    void ProgressStarted(int maximum); // the port is open
    void ProgressAdvanced();
    void ProgressEnded();
    void StepChanged(lmt::config::ConfigTransfer::Step step);
    // The limiter answered the identification whole: the device information
    // holds its type, firmware and last update.
    void Identified();
    void Finished(bool ok);

private:
    void SetStep(Step step);

    bool Begin(Kind kind, const QString& port);
    void Exchange(Step step, const char* command, ReplyKind reply, int timeoutMs);
    void OnReply(bool ok);
    void OnSent(bool ok);
    void SendTable();
    void SendDate();
    void Succeed();
    void Fail();
    ReplyTargets Targets();

    CommandLink& link_;
    ConfigImage& image_;
    Prompts& prompts_;
    const ProgramLanguage& language_;
    const Clock& clock_;
    TransferTimeouts timeouts_;
    Kind kind_ = Kind::Download;
    QString port_;
    Step step_ = Step::Idle;
    DeviceTable table_{};
    DeviceClock limiterClock_;
    QDate dateSent_;
};

} // namespace lmt::config
