/*
 * Runs download and upload as chains of link operations, each started from the handler of the
 * previous one's finishing signal. A download identifies the limiter, reads its table and then its
 * date, and applies the table to the image. An upload identifies the limiter, sends the table
 * paced, awaits its acknowledgement, writes the date and awaits that acknowledgement, then records
 * the operator and the date sent. step_ is the shared state: Running tests it, and handlers ignore
 * signals that do not fit the current step. Every end closes the port and emits ProgressEnded
 * before Finished.
 */
#include <core/ConfigTransfer.h>

#include <core/CommandLink.h>
#include <core/LocalTime.h>
#include <core/PortAccess.h>
#include <core/Texts.h>

#include <Clock.h>
#include <Prompts.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTransfer, "lmt.config.transfer", QtWarningMsg)

namespace lmt::config {

ConfigTransfer::ConfigTransfer(CommandLink& link, ConfigImage& image, Prompts& prompts,
                               const ProgramLanguage& language, const Clock& clock, QObject* parent)
    : QObject(parent), link_(link), image_(image), prompts_(prompts), language_(language),
      clock_(clock) {
    connect(&link_, &CommandLink::ReplyFinished, this, &ConfigTransfer::OnReply);
    connect(&link_, &CommandLink::SendFinished, this, &ConfigTransfer::OnSent);
    // Progress advances per character only while the table is being sent.
    connect(&link_, &CommandLink::CharacterSent, this, [this] {
        if (step_ == Step::SendTable)
            Q_EMIT ProgressAdvanced();
    });
}

// A fresh set for each reply: the parser writes device info and identity into the image and the
// table and clock into members, advancing progress per received field.
ReplyTargets ConfigTransfer::Targets() {
    ReplyTargets t;
    t.Device = &image_.Device;
    t.Identity = &image_.Identity;
    t.Table = &table_;
    t.Clock = &limiterClock_;
    t.Advance = [this] { Q_EMIT ProgressAdvanced(); };
    return t;
}

bool ConfigTransfer::Begin(Kind kind, const QString& port) {
    // A second start returns false without emitting anything, so listeners of the running transfer
    // see only its own end.
    if (Running())
        return false;
    kind_ = kind;
    port_ = port;
    qCInfo(lcTransfer) << (kind == Kind::Download ? "download from" : "upload to") << port;
    // On an open failure the progress is ended and Finished(false) follows, although
    // ProgressStarted was never emitted.
    if (!OpenPort(link_, port, prompts_)) {
        Q_EMIT ProgressEnded();
        Q_EMIT Finished(false);
        return false;
    }
    Q_EMIT ProgressStarted(kind == Kind::Download ? DownloadSteps : UploadSteps);
    return true;
}

void ConfigTransfer::Download(const QString& port) {
    if (Begin(Kind::Download, port))
        Exchange(Step::Identify, IdentifyCommand, ReplyKind::Identification, timeouts_.Identify);
}

void ConfigTransfer::Upload(const QString& port) {
    if (Begin(Kind::Upload, port))
        Exchange(Step::Identify, IdentifyCommand, ReplyKind::Identification, timeouts_.Identify);
}

void ConfigTransfer::SetStep(Step step) {
    step_ = step;
    Q_EMIT StepChanged(step);
}

void ConfigTransfer::Exchange(Step step, const char* command, ReplyKind reply, int timeoutMs) {
    // The step is set before writing because OnReply dispatches on it.
    SetStep(step);
    if (!link_.Write(command)) {
        Fail();
        return;
    }
    link_.AwaitReply(reply, Targets(), timeoutMs);
}

void ConfigTransfer::OnReply(bool ok) {
    // After Succeed or Fail the step is Idle, so a late reply is ignored.
    if (!Running())
        return;
    if (!ok) {
        qCInfo(lcTransfer) << "no valid reply at step" << int(step_);
        Fail();
        return;
    }
    switch (step_) {
    case Step::Identify:
        // Both kinds emit Identified before their next command.
        Q_EMIT Identified();
        if (kind_ == Kind::Download)
            Exchange(Step::ReadTable, ReadTableCommand, ReplyKind::Table, timeouts_.ReadTable);
        else
            SendTable();
        return;
    case Step::ReadTable:
        Exchange(Step::ReadDate, ReadDateCommand, ReplyKind::Date, timeouts_.ReadDate);
        return;
    case Step::ReadDate:
    case Step::DateAck:
        Succeed();
        return;
    case Step::TableAck:
        SendDate();
        return;
    case Step::Idle:
    // The table send ends through OnSent, not a reply; Idle is already excluded by the Running
    // check.
    case Step::SendTable:
        return;
    }
}

void ConfigTransfer::SendTable() {
    const QByteArray command = BuildWriteTable(image_, LocalNow(clock_).date());
    if (!CommandFits(command)) {
        // A number of the image does not fit its two digits (a file or a limiter
        // gave it); sending it would shift every field after it.
        qCWarning(lcTransfer) << "write-table command has" << command.size() << "characters";
        Fail();
        return;
    }
    SetStep(Step::SendTable);
    link_.SendPaced(command);
}

void ConfigTransfer::OnSent(bool ok) {
    // A SendFinished arriving outside the table send, including after the transfer ended, is
    // ignored.
    if (step_ != Step::SendTable)
        return;
    if (!ok) {
        Fail();
        return;
    }
    SetStep(Step::TableAck);
    link_.AwaitReply(ReplyKind::Ack, Targets(), timeouts_.TableAck);
}

void ConfigTransfer::SendDate() {
    const QDateTime now = LocalNow(clock_);
    const QByteArray command = BuildWriteDate(now);
    if (!CommandFits(command)) {
        Fail();
        return;
    }
    // The date is taken from the same instant as the command, so Succeed records the date that was
    // sent even if the acknowledgement comes after midnight.
    dateSent_ = now.date();
    SetStep(Step::DateAck);
    if (!link_.Write(command)) {
        Fail();
        return;
    }
    link_.AwaitReply(ReplyKind::Ack, Targets(), timeouts_.DateAck);
}

void ConfigTransfer::Succeed() {
    const Kind kind = kind_;
    // The step is Idle before Close and the signals, so a listener may start the next transfer
    // from ProgressEnded or Finished.
    step_ = Step::Idle;
    link_.Close();
    Q_EMIT ProgressEnded();
    if (kind == Kind::Download) {
        // The downloaded table replaces the image's settings, with today's UTC date given for use.
        ApplyDeviceTable(image_, table_, TodayUtc(clock_));
        qCInfo(lcTransfer) << "download done";
        // The limiter's table is the only copy of its settings: values out
        // of range are named, not passed over; saved, they give a file the
        // loader refuses until they are mended.
        if (const QStringList faults = DeviceTableFaults(table_); !faults.isEmpty())
            prompts_.Warning(language_.Text(txt::InvalidConfiguration),
                             language_.Text(txt::TableOutOfRange) + QLatin1Char('\n') +
                                 faults.join(QLatin1Char('\n')));
    } else {
        // After an upload, the image's device information names the operator and the date sent.
        image_.Device.LastUpdatedBy = image_.OperatorName;
        image_.Device.Year = dateSent_.year();
        image_.Device.Month = dateSent_.month();
        image_.Device.Day = dateSent_.day();
        qCInfo(lcTransfer) << "upload done";
        prompts_.Info(language_.Text(txt::UploadFinished), language_.Text(txt::UploadDone));
    }
    Q_EMIT Finished(true);
}

void ConfigTransfer::Fail() {
    step_ = Step::Idle;
    link_.Close();
    Q_EMIT ProgressEnded();
    // The error prompt comes before Finished(false).
    prompts_.Error(language_.Text(txt::CommFailure), language_.Text(txt::TransferError));
    Q_EMIT Finished(false);
}

} // namespace lmt::config
