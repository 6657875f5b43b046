/*
 * Runs one firmware upload to a limiter as a Qt state machine driven by timers and serial-line
 * signals. A file is first read in slices on a zero-interval timer into a FirmwareImage, or an
 * image is handed in directly. The dialogue then optionally resets the limiter with a framed
 * command and switches the line to the bootloader's speed. It probes until the bootloader answers,
 * sends each block that is not erased, retrying rejected ones, and ends with End. Finish or Fail
 * always goes through ReleaseLine, which stops every timer, drops the line connections and puts
 * the line back at link speed.
 */
#include "FirmwareUpload.h"

#include "Commands.h"
#include "Frame.h"
#include "LimiterMessage.h"
#include "Prompts.h"
#include "SerialLine.h"
#include <core/firmware/Bootloader.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpload, "lmt.firmware.upload")

namespace lmt {

namespace {
// Block 5 with four words per block gives "0014".
QString WordAddressText(int block) {
    return QString::number(block * BlockWords, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}
} // namespace

QString OpenErrorText(const QString& name) {
    return QStringLiteral("Unable to open the file '") + name + QStringLiteral("'.");
}

// readTimer_ repeats with no delay, so ReadSlice runs once per event-loop pass without blocking
// it. The single-shot startTimer_ puts BeginDialogue after UploadImage returns. tickTimer_ resends
// probes and deadline_ bounds each wait for an answer.
FirmwareUpload::FirmwareUpload(Prompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts) {
    readTimer_.setInterval(0);
    connect(&readTimer_, &QTimer::timeout, this, &FirmwareUpload::ReadSlice);
    startTimer_.setSingleShot(true);
    startTimer_.setInterval(0);
    connect(&startTimer_, &QTimer::timeout, this, &FirmwareUpload::BeginDialogue);
    connect(&tickTimer_, &QTimer::timeout, this, &FirmwareUpload::OnTick);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &FirmwareUpload::OnDeadline);
}

// From Starting on, the line may have been connected or reconfigured, so ReleaseLine restores it;
// no StepChanged or Finished is emitted here.
FirmwareUpload::~FirmwareUpload() {
    // Leave the line as the engine expects it, without telling anyone.
    if (phase_ > Phase::Reading)
        ReleaseLine();
}

QString FirmwareUpload::StepText(Step step) {
    switch (step) {
    case Step::ReadingFile:
        return QString::fromLatin1(upload_text::ReadingFile);
    case Step::ResettingLmt:
        return QString::fromLatin1(upload_text::ResettingLmt);
    case Step::UploadingFirmware:
        return QString::fromLatin1(upload_text::UploadingFirmware);
    case Step::Ready:
        return QString::fromLatin1(upload_text::Ready);
    case Step::Error:
        return QString::fromLatin1(upload_text::Error);
    case Step::InvalidFile:
        return QString::fromLatin1(upload_text::InvalidFile);
    case Step::Idle:
        break;
    }
    return {};
}

// With no connected clients it returns true without asking; otherwise only a Yes answer returns
// true.
bool FirmwareUpload::ConfirmCloseConnections(Prompts& prompts, int connectedClients) {
    if (connectedClients <= 0)
        return true;
    return prompts.Ask(Prompts::Kind::Warning,
                       QString::fromLatin1(upload_text::CloseConnectionsCaption),
                       QString::fromLatin1(upload_text::CloseConnections),
                       Prompts::Yes | Prompts::No, Prompts::No) == Prompts::Yes;
}

void FirmwareUpload::SetStep(Step step) {
    step_ = step;
    qCDebug(lcUpload) << "step" << StepText(step);
    Q_EMIT StepChanged(step);
}

// --- reading the file ---------------------------------------------------------

bool FirmwareUpload::UploadFile(const QString& path, SerialLine& line, const Options& options) {
    if (Running())
        return false;
    auto file = std::make_unique<QFile>(path);
    // A folder "opens" on some systems; it is no firmware file either way.
    while (QFileInfo(path).isDir() || !file->open(QIODevice::ReadOnly)) {
        const auto answer =
            prompts_.Ask(Prompts::Kind::Warning, QString::fromLatin1(upload_text::OpenErrorCaption),
                         OpenErrorText(path), Prompts::Retry | Prompts::Cancel, Prompts::Cancel);
        if (answer != Prompts::Retry)
            return false;
    }
    file_ = std::move(file);
    fileSize_ = file_->size();
    reader_ = std::make_unique<HexImageReader>();
    line_ = &line;
    options_ = options;
    errorText_.clear();
    blocksTotal_ = blocksSent_ = 0;
    phase_ = Phase::Reading;
    SetStep(Step::ReadingFile);
    Q_EMIT ProgressChanged(0, fileSize_);
    readTimer_.start();
    return true;
}

void FirmwareUpload::ReadSlice() {
    if (phase_ != Phase::Reading || !file_) {
        readTimer_.stop();
        return;
    }
    // Reads at most ReadSliceBytes per pass; over is true once the file has been read to its end.
    const bool over = ReadHexLines(*file_, *reader_, timing_.ReadSliceBytes);
    const qint64 position = file_->pos();
    // The total is never less than the position, so progress cannot pass 100 percent if the file
    // grew.
    Q_EMIT ProgressChanged(position, std::max(fileSize_, position));
    if (!over)
        return;
    readTimer_.stop();
    file_.reset();
    const auto reader = std::move(reader_);
    // A bad file ends with the InvalidFile step rather than Error. The line was never touched, so
    // it is only cleared, not released.
    if (!reader->Valid()) {
        errorText_ = reader->Error();
        qCInfo(lcUpload) << "invalid firmware file:" << errorText_;
        phase_ = Phase::Idle;
        line_.clear();
        SetStep(Step::InvalidFile);
        Q_EMIT Finished(false);
        return;
    }
    image_ = reader->Image();
    BeginDialogue();
}

bool FirmwareUpload::UploadImage(const FirmwareImage& image, SerialLine& line,
                                 const Options& options) {
    if (Running())
        return false;
    image_ = image;
    line_ = &line;
    options_ = options;
    errorText_.clear();
    blocksTotal_ = blocksSent_ = 0;
    // Like UploadFile, everything happens after the return, Finished included.
    phase_ = Phase::Starting;
    startTimer_.start();
    return true;
}

// --- the dialogue with the device --------------------------------------------------

void FirmwareUpload::BeginDialogue() {
    phase_ = Phase::Starting;
    // The box comes before the line is touched: while it is open nothing runs.
    if (options_.Start == Entry::Reset && !options_.ServiceMode) {
        prompts_.Warning(QString::fromLatin1(upload_text::AmplifiersCaption),
                         QString::fromLatin1(upload_text::Amplifiers));
        // An Abort while the modal box was open has already finished the upload and set the phase
        // to Idle.
        if (phase_ != Phase::Starting)
            return; // aborted while the box was open
    }
    if (!line_) {
        Fail(QStringLiteral("No serial port"));
        return;
    }
    // Both connections are kept so that ReleaseLine can drop exactly these.
    readyConnection_ = connect(line_, &SerialLine::ReadyRead, this, &FirmwareUpload::OnReadyRead);
    failedConnection_ = connect(line_, &SerialLine::Failed, this, [this](const QString& reason) {
        Fail(QStringLiteral("Serial port failed: ") + reason);
    });
    switch (options_.Start) {
    case Entry::Reset:
        SetStep(Step::ResettingLmt);
        phase_ = Phase::Resetting;
        transmissions_ = 0;
        // While searching, the engine would drop a reset unsent: only a
        // connected limiter gets one.
        if (options_.LimiterConnected)
            SendReset();
        else
            ResetDone();
        return;
    case Entry::Probe:
        SwitchToBootloader(true);
        return;
    case Entry::Blocks:
        SwitchToBootloader(false);
        return;
    }
}

// Each transmission restarts the deadline; OnDeadline resends until ResetTransmissions sends have
// been made.
void FirmwareUpload::SendReset() {
    ++transmissions_;
    deadline_.start(timing_.AckWaitMs);
    WriteBytes(EncodeFrame(LimiterMessage::Make({Cmd::Reset})));
}

// The reset was acknowledged or given up after its transmissions: a limiter
// that resets at once may never acknowledge, so neither outcome ends the upload.
void FirmwareUpload::ResetDone() {
    deadline_.stop();
    if (!options_.LimiterConnected && !options_.ServiceMode) {
        Fail(QStringLiteral("The limiter is not connected"));
        return;
    }
    SwitchToBootloader(true);
}

// A probe is sent when the bootloader still has to be found; with probe false, blocks start at
// once.
void FirmwareUpload::SwitchToBootloader(bool probe) {
    if (!line_) {
        Fail(QStringLiteral("No serial port"));
        return;
    }
    SerialLine& line = *line_;
    // A bootloader that already answered is on the line's own port.
    const bool otherPort = options_.Start != Entry::Blocks && options_.ServiceMode &&
                           !options_.LimiterConnected && !options_.BootPort.isEmpty() &&
                           options_.BootPort != line.Name();
    // The line is reopened at boot speed when it is closed, or when service mode names another
    // port; otherwise only its baud rate changes.
    if (otherPort || !line.IsOpen()) {
        const QString name = otherPort ? options_.BootPort : line.Name();
        line.Close();
        if (!line.Open(name, timing_.BootBaud)) {
            Fail(name + QStringLiteral(": ") + line.ErrorString());
            return;
        }
    } else if (!line.SetBaudRate(timing_.BootBaud)) {
        Fail(line.Name() + QStringLiteral(": cannot switch to %1 baud: ").arg(timing_.BootBaud) +
             line.ErrorString());
        return;
    }
    // Drops bytes received at the old speed so they cannot be read as an answer.
    line.Clear();
    SetStep(Step::UploadingFirmware);
    if (!probe) {
        StartBlocks();
        return;
    }
    // deadline_ bounds the whole search while every tick sends another probe.
    phase_ = Phase::Probing;
    deadline_.start(timing_.AnswerTimeoutMs);
    tickTimer_.start(timing_.ProbeTickMs);
    SendProbe();
}

void FirmwareUpload::SendProbe() {
    if (line_)
        line_->Clear();
    WriteBytes(QByteArray(1, char(boot::Probe)));
}

void FirmwareUpload::OnTick() {
    if (phase_ != Phase::Probing) {
        tickTimer_.stop();
        return;
    }
    // An answer may wait unread; Clear() would throw it away.
    OnReadyRead();
    if (phase_ == Phase::Probing)
        SendProbe();
}

void FirmwareUpload::StartBlocks() {
    tickTimer_.stop();
    deadline_.stop();
    phase_ = Phase::Sending;
    block_ = -1;
    blocksSent_ = 0;
    blocksTotal_ = image_.BlocksToSend();
    Q_EMIT ProgressChanged(0, blocksTotal_);
    NextBlock();
}

// block_ starts at -1, so the first pass reaches block 0. Erased blocks are skipped without
// counting, and after the last block End is sent.
void FirmwareUpload::NextBlock() {
    do
        ++block_;
    while (block_ < ImageBlocks && image_.BlockErased(block_));
    if (block_ >= ImageBlocks) {
        SendEnd();
        return;
    }
    ++blocksSent_;
    Q_EMIT ProgressChanged(blocksSent_, blocksTotal_);
    transmissions_ = 0;
    SendBlock();
}

void FirmwareUpload::SendBlock() {
    ++transmissions_;
    if (line_)
        line_->Clear(); // a late answer to an earlier message must not count for this one
    deadline_.start(timing_.AnswerTimeoutMs);
    WriteBytes(boot::BlockMessage(image_, block_));
}

void FirmwareUpload::SendEnd() {
    phase_ = Phase::Ending;
    deadline_.start(timing_.AnswerTimeoutMs);
    WriteBytes(QByteArray(1, char(boot::End)));
}

void FirmwareUpload::OnReadyRead() {
    if (!line_ || phase_ < Phase::Resetting)
        return;
    const QByteArray bytes = line_->ReadAll();
    for (char c : bytes) {
        // Once a byte moved the dialogue on, the rest answered something older.
        if (HandleByte(uint8_t(c)))
            break;
    }
}

// Returns true once the byte moved the dialogue on. Bytes other than the awaited answer return
// false and are skipped.
bool FirmwareUpload::HandleByte(uint8_t byte) {
    switch (phase_) {
    case Phase::Resetting:
        if (byte != ACK)
            return false;
        ResetDone();
        return true;
    case Phase::Probing:
        if (byte != boot::Present)
            return false;
        StartBlocks();
        return true;
    case Phase::Sending:
        if (byte == boot::Accepted) {
            deadline_.stop();
            NextBlock();
            return true;
        }
        if (byte == boot::Rejected) {
            deadline_.stop();
            // With BlockTransmissions at 3, the third rejection of the same block fails the
            // upload.
            if (transmissions_ >= timing_.BlockTransmissions)
                Fail(QStringLiteral("Block at word address %1 rejected %2 times")
                         .arg(WordAddressText(block_))
                         .arg(transmissions_));
            else
                SendBlock();
            return true;
        }
        return false;
    case Phase::Ending:
        if (byte != boot::Accepted)
            return false;
        Finish(true);
        return true;
    case Phase::Idle:
    case Phase::Reading:
    case Phase::Starting:
        break;
    }
    // In the phases before the dialogue no byte is handled, and returning true stops the read
    // loop.
    return true;
}

// A missed reset acknowledgement only leads to another send or to ResetDone. Silence while
// probing, sending or ending fails the upload.
void FirmwareUpload::OnDeadline() {
    switch (phase_) {
    case Phase::Resetting:
        if (transmissions_ < timing_.ResetTransmissions)
            SendReset();
        else
            ResetDone();
        return;
    case Phase::Probing:
        // The last tick's answer may still wait unread.
        OnReadyRead();
        if (phase_ == Phase::Probing)
            Fail(QStringLiteral("No answer from the bootloader"));
        return;
    case Phase::Sending:
        Fail(QStringLiteral("No answer from the bootloader to the block at word address %1")
                 .arg(WordAddressText(block_)));
        return;
    case Phase::Ending:
        // Every block was taken but the end was not confirmed: the device may
        // not run the new firmware, so this is no success.
        Fail(QStringLiteral("The bootloader did not confirm the end of the upload"));
        return;
    case Phase::Idle:
    case Phase::Reading:
    case Phase::Starting:
        return;
    }
}

// A partial write fails the upload just as a missing line does.
bool FirmwareUpload::WriteBytes(const QByteArray& bytes) {
    if (!line_) {
        Fail(QStringLiteral("No serial port"));
        return false;
    }
    if (line_->Write(bytes) != bytes.size()) {
        Fail(QStringLiteral("Cannot write to ") + line_->Name() + QStringLiteral(": ") +
             line_->ErrorString());
        return false;
    }
    return true;
}

// --- the end ---------------------------------------------------------------------

void FirmwareUpload::Abort(const QString& why) {
    if (!Running())
        return;
    if (phase_ == Phase::Reading) {
        readTimer_.stop();
        file_.reset();
        reader_.reset();
        line_.clear(); // not touched yet
    }
    Fail(why);
}

// Does nothing once the upload is over, so a late timer or signal cannot report a second failure.
void FirmwareUpload::Fail(const QString& why) {
    if (!Running())
        return;
    errorText_ = why;
    qCWarning(lcUpload) << "upload failed:" << why;
    Finish(false);
}

// The line is released and the phase set to Idle before the signals are emitted, so a handler of
// Finished finds the line back at link speed.
void FirmwareUpload::Finish(bool ok) {
    ReleaseLine();
    phase_ = Phase::Idle;
    if (ok)
        errorText_.clear();
    SetStep(ok ? Step::Ready : Step::Error);
    Q_EMIT Finished(ok);
}

void FirmwareUpload::ReleaseLine() {
    readTimer_.stop();
    startTimer_.stop();
    tickTimer_.stop();
    deadline_.stop();
    disconnect(readyConnection_);
    disconnect(failedConnection_);
    // A closed line is left as it is; only an open one gets the link baud back and is emptied.
    if (line_ && line_->IsOpen()) {
        line_->SetBaudRate(timing_.LinkBaud);
        line_->Clear();
    }
    line_.clear();
}

} // namespace lmt
