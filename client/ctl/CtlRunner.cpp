/*
 * Runs one lmtctl command from the connection to an exit code. CtlRunner steps through phases:
 * Connecting, LoggingIn, Rights, Device and Command, and for writes Syncing and then Verifying.
 * Enter sets the phase and restarts one single-shot timer, so each phase gets the full timeout.
 * Server status answers are matched to their requests in FIFO order through statusWanted_. Status,
 * info, read and write are handled here; settings, clock, log and report commands go to their own
 * objects, which watch their own answers and report back through CommandDone or the report lambda.
 * Succeed and Fail each end the run at most once.
 */
#include <ctl/CtlRunner.h>

#include <ctl/CtlClockCommands.h>
#include <ctl/CtlLogCommands.h>
#include <ctl/CtlReportCommands.h>
#include <ctl/CtlSettingsCommands.h>

#include <core/ClientTexts.h>

#include <Clock.h>
#include <Commands.h>
#include <Conversions.h>
#include <MemoryMap.h>

namespace lmt::client::ctl {

namespace {
// At most this many chunk requests are unanswered at once; PumpReads sends more as answers arrive.
constexpr int kReadWindow = 8; // reads in flight at once
// The English texts: lmtctl's output is for scripts.
QString En(const LanguageEntry& entry) {
    // Every printed text goes through En, so the output stays in one language whatever the texts
    // offer.
    return txt::Text(entry, 0);
}

void Read(ClientCore& core, const mem::Span& span) {
    // A span's size is cut to uint8_t, so the spans read this way must fit in a byte.
    core.GetDataFromEEPROM(span.area, span.address, uint8_t(span.size));
}
} // namespace

CtlRunner::CtlRunner(ClientCore& core, Options options, Command command, QObject* parent)
    : QObject(parent), core_(core), options_(std::move(options)), command_(std::move(command)) {
    timeout_.setSingleShot(true);
    // The timeout message names the phase that was waiting, such as "time-out logging in to the
    // server".
    connect(&timeout_, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("time-out ") + PhaseText()); });

    connect(&core_, &ClientCore::ConnectFinished, this, [this](bool ok, const QString& error) {
        if (!ok)
            Fail(QStringLiteral("no server at %1 port %2: %3")
                     .arg(options_.host)
                     .arg(options_.netPort)
                     .arg(error));
        else
            Enter(Phase::LoggingIn);
    });
    connect(&core_, &ClientCore::Refused, this,
            [this](const QString& reason) { Fail(QStringLiteral("refused: ") + reason); });
    // Succeed and Fail disconnect on their own, so a close after done_ is expected; only an
    // earlier close is a failure.
    connect(&core_, &ClientCore::Disconnected, this, [this] {
        if (!done_)
            Fail(QStringLiteral("the server closed the connection"));
    });
    // The status request is tagged Login so that OnServerStatus knows which answer it is.
    connect(&core_, &ClientCore::LoginAccepted, this, [this] {
        Enter(Phase::Rights);
        statusWanted_.push_back(StatusPurpose::Login);
        core_.RequestServerStatus();
    });
    // The password is sent at most once, and only if one was given. Its status request queues
    // behind the Login one, so the answer that comes last decides the rights.
    connect(&core_, &ClientCore::PasswordWindowRequested, this, [this](bool show) {
        if (!show || passwordSent_ || options_.password.isEmpty())
            return;
        passwordSent_ = true;
        core_.SendPassword(options_.password);
        statusWanted_.push_back(StatusPurpose::Password);
        core_.RequestServerStatus();
    });
    connect(&core_, &ClientCore::ServerStatusArrived, this, &CtlRunner::OnServerStatus);
    // In the Device phase, any message that shows a device present starts the command. In the
    // Command phase, for info, each message may have filled in a missing piece.
    connect(&core_, &ClientCore::MessageArrived, this, [this](const LimiterMessage&) {
        if (phase_ == Phase::Device && (core_.LimiterPresent() || core_.DisplayPresent()))
            OnDevicePresent();
        else if (phase_ == Phase::Command && command_.kind == Command::Kind::Info)
            CheckInfo();
    });
    // Answers are used only for the status command, and only while it runs.
    connect(&core_, &ClientCore::LimiterStatusArrived, this, [this](const LimiterStatus& s) {
        if (phase_ != Phase::Command || command_.kind != Command::Kind::Status)
            return;
        output_ << QStringLiteral("Status: ") + En(*EvaluateLimiterStatus(s).text);
        output_
            << QStringLiteral("Reduction level: %1 dB").arg(ConvertLMTLevelToString(s.attenuation));
        output_ << QStringLiteral("Left: %1 dB").arg(ConvertLMTLevelToString(s.left));
        output_ << QStringLiteral("Right: %1 dB").arg(ConvertLMTLevelToString(s.right));
        output_ << QStringLiteral("Microphone level: %1 dB").arg(int(s.microphone) + 50);
        Succeed();
    });
    connect(&core_, &ClientCore::MemoryAnswerArrived, this, &CtlRunner::OnMemoryAnswer);
    // This is a second way to learn that the writes have drained. It applies only once no status
    // request is outstanding and every slot is free.
    connect(&core_, &ClientCore::FreeSlotsChanged, this, [this](int free, int total) {
        if (phase_ == Phase::Syncing && statusWanted_.empty() && free >= total)
            Verify();
    });
}

CtlRunner::~CtlRunner() = default;

// Used only in the timeout message.
QString CtlRunner::PhaseText() const {
    switch (phase_) {
    case Phase::Connecting:
        return QStringLiteral("connecting to the server");
    case Phase::LoggingIn:
        return QStringLiteral("logging in to the server");
    case Phase::Rights:
        return QStringLiteral("waiting for the server status");
    case Phase::Device:
        return QStringLiteral("waiting for the device to answer");
    case Phase::Command:
        return QStringLiteral("waiting for the device's answers");
    case Phase::Syncing:
        return QStringLiteral("waiting for the server to send the writes");
    case Phase::Verifying:
        return QStringLiteral("reading the written bytes back");
    }
    return {};
}

// Offline settings commands end here without connecting; PrepareSettingsCommand then returns false
// and schedules the result.
void CtlRunner::Start() {
    if (!PrepareSettingsCommand())
        return;
    Enter(Phase::Connecting);
    core_.Connect(options_.host);
}

// Every phase change restarts the timer with the full timeout.
void CtlRunner::Enter(Phase phase) {
    phase_ = phase;
    timeout_.start(options_.timeoutMs);
}

// The first end wins. Disconnect is called here, which is why the Disconnected handler checks
// done_.
void CtlRunner::Fail(const QString& error, int exitCode) {
    if (done_)
        return;
    done_ = true;
    timeout_.stop();
    error_ = error;
    exitCode_ = exitCode;
    core_.Disconnect();
    Q_EMIT Finished(exitCode_);
}

// The command's output is kept even when it failed, ahead of the error.
void CtlRunner::CommandDone(bool ok, const QStringList& output, const QString& error) {
    output_ << output;
    if (ok)
        Succeed();
    else
        Fail(error);
}

void CtlRunner::Succeed() {
    if (done_)
        return;
    done_ = true;
    timeout_.stop();
    exitCode_ = 0;
    core_.Disconnect();
    Q_EMIT Finished(exitCode_);
}

// Each answer is taken for the oldest outstanding request.
void CtlRunner::OnServerStatus(const ServerStatus& status) {
    if (statusWanted_.empty())
        return;
    const StatusPurpose purpose = statusWanted_.front();
    statusWanted_.pop_front();
    // If the server is still busy, nothing is done here. statusWanted_ is now empty, so the
    // FreeSlotsChanged handler starts Verify once all slots are free.
    if (purpose == StatusPurpose::WriteSync) {
        // Every write was in the server's queue before this answer; an empty
        // queue now means they have all gone to the limiter.
        if (!core_.ServerBusy())
            Verify();
        return;
    }
    if (phase_ != Phase::Rights || !statusWanted_.empty())
        return; // the answer after the password line decides
    // The message depends on whether a password was already sent.
    if (status.rights == ServerStatus::Rights::None) {
        Fail(passwordSent_ ? QStringLiteral("refused: the server did not accept the password")
                           : QStringLiteral("refused: the server wants a password (--password)"));
        return;
    }
    // Commands that write to the device need ReadWrite rights; the others need any rights above
    // None.
    if ((command_.kind == Command::Kind::Write || command_.kind == Command::Kind::LoadSettings ||
         command_.kind == Command::Kind::SetClock) &&
        status.rights != ServerStatus::Rights::ReadWrite) {
        Fail(QStringLiteral("refused: no write rights on the server"));
        return;
    }
    if (status.device == ServerStatus::Device::NoDevice) {
        Fail(QStringLiteral("no device connected to the server"));
        return;
    }
    // Whether the device is a display unit is taken from the text of the server's device line.
    displayUnit_ = status.deviceLine.startsWith(QLatin1String("Connected to the display"));
    Enter(Phase::Device);
    // A device that is already known runs the command at once; otherwise a command is queued to
    // make it answer.
    if (core_.LimiterPresent() || core_.DisplayPresent()) {
        OnDevicePresent();
        return;
    }
    // Ask the device to answer now instead of waiting for the server's next alive.
    core_.QueueCommand(displayUnit_ ? Cmd::DisplayGetStatus : Cmd::Alive);
}

void CtlRunner::OnDevicePresent() {
    Enter(Phase::Command);
    RunCommand();
}

void CtlRunner::RunCommand() {
    switch (command_.kind) {
    case Command::Kind::Status:
        // A display's status is printed from the device info already held, with no request. A
        // limiter's status arrives later through LimiterStatusArrived.
        if (core_.DisplayPresent()) {
            output_ << QStringLiteral("Status: ") + En(txt::ConnectedToDisplay);
            if (const auto& r = core_.Device().displayStatus) {
                if (const LanguageEntry* state = DisplayStateEntry(r->stateCode))
                    output_ << QStringLiteral("Display: ") + En(*state);
                output_ << QStringLiteral("Mic. connected: ") +
                               En(r->microphoneConnected ? txt::Yes : txt::No);
            }
            Succeed();
            return;
        }
        core_.QueueCommand(Cmd::RequestStatus);
        return;
    case Command::Kind::Info:
        // The firmware and serial number were asked for when the device appeared.
        if (core_.DisplayPresent()) {
            Read(core_, mem::display::AliveTimeAndPowerCycles);
        } else {
            Read(core_, mem::AliveTimeAndPowerCycles);
            Read(core_, mem::GraduationDate);
        }
        // The answers may already be in, so CheckInfo runs now too; it prints only once every
        // piece is present.
        CheckInfo();
        return;
    case Command::Kind::Read:
        // A display unit offers area 0 only.
        if (core_.DisplayPresent() && command_.area != 0) {
            Fail(QStringLiteral("the display unit has area 0 only"));
            return;
        }
        StartRead(command_.address, command_.count);
        return;
    case Command::Kind::Write:
        if (core_.DisplayPresent() && command_.area != 0) {
            Fail(QStringLiteral("the display unit has area 0 only"));
            return;
        }
        StartWrite();
        return;
    case Command::Kind::SaveSettings:
    case Command::Kind::LoadSettings:
    case Command::Kind::ShowSettings:
    case Command::Kind::DiffSettings:
        RunSettingsCommand();
        return;
    case Command::Kind::Clock:
    case Command::Kind::SetClock:
    case Command::Kind::History:
    case Command::Kind::Owner:
        RunClockCommand();
        return;
    case Command::Kind::Days:
    case Command::Kind::Events:
    case Command::Kind::Samples:
        RunLogCommand();
        return;
    case Command::Kind::Report:
        RunReportCommand();
        return;
    }
}

// The settings-file commands: show and diff need no server, and a file to load
// is read before anything is sent. Returns whether to connect; results come
// after Start() has returned.
bool CtlRunner::PrepareSettingsCommand() {
    const bool save = command_.kind == Command::Kind::SaveSettings;
    const bool load = command_.kind == Command::Kind::LoadSettings;
    // Every command that is not offline, save or load just connects.
    if (!IsOffline(command_.kind) && !save && !load)
        return true;
    QString error;
    if (save || load) {
        settings_ = std::make_unique<SettingsCommand>(core_, command_, options_.configDir,
                                                      options_.timeoutMs);
        connect(settings_.get(), &SettingsCommand::Done, this, &CtlRunner::CommandDone);
        // save and load prepare first, which for load means reading the file. A failed preparation
        // falls through to the deferred Fail.
        if (settings_->Prepare(&error))
            return true;
    } else if (RunOfflineSettingsCommand(command_, output_, error) == 0) {
        QTimer::singleShot(0, this, &CtlRunner::Succeed);
        return false;
    }
    // error is captured by value because the lambda runs after this function has returned.
    QTimer::singleShot(0, this, [this, error] { Fail(error); });
    return false;
}

void CtlRunner::RunSettingsCommand() {
    // The transfers watch their own answers.
    timeout_.stop();
    // settings_ exists only for save and load; show and diff never connect.
    if (settings_)
        settings_->Start();
}

void CtlRunner::RunClockCommand() {
    // Clock, history and owner need a limiter; a display alone is refused.
    if (!core_.LimiterPresent()) {
        Fail(QStringLiteral("the display unit has no clock, history or owner"));
        return;
    }
    // The command watches its own answers.
    timeout_.stop();
    clock_ = std::make_unique<ClockCommand>(core_, command_, options_.configDir, options_.timeoutMs,
                                            SystemClock::Instance());
    connect(clock_.get(), &ClockCommand::Done, this, &CtlRunner::CommandDone);
    clock_->Start();
}

void CtlRunner::RunLogCommand() {
    if (!core_.LimiterPresent()) {
        Fail(QStringLiteral("the display unit keeps no log"));
        return;
    }
    // The command watches its own answers.
    timeout_.stop();
    log_ =
        std::make_unique<LogCommand>(core_, command_, options_.timeoutMs, SystemClock::Instance());
    connect(log_.get(), &LogCommand::Done, this, &CtlRunner::CommandDone);
    log_->Start();
}

void CtlRunner::RunReportCommand() {
    if (!core_.LimiterPresent()) {
        Fail(QStringLiteral("the display unit keeps no log"));
        return;
    }
    // The command watches its own answers.
    timeout_.stop();
    report_ = std::make_unique<ReportCommand>(core_, command_, options_.timeoutMs,
                                              SystemClock::Instance());
    connect(report_.get(), &ReportCommand::Progress, this, &CtlRunner::Progress);
    // The report's exit code passes through, so a date that is not a logged day still ends with 2.
    connect(report_.get(), &ReportCommand::Done, this,
            [this](int code, const QStringList& output, const QString& error) {
                output_ << output;
                if (code == 0)
                    Succeed();
                else
                    Fail(error, code);
            });
    report_->Start();
}

// Called after each answer. It prints only when firmware, time used and power cycles are all
// present, plus serial number and graduation for a limiter; until then it returns quietly.
void CtlRunner::CheckInfo() {
    if (done_ || phase_ != Phase::Command || command_.kind != Command::Kind::Info)
        return;
    const DeviceInfo& d = core_.Device();
    const bool display = core_.DisplayPresent();
    const auto& firmware = display ? d.displayFirmware : d.limiterFirmware;
    if (!firmware || !timeUsed_ || !powerCycles_)
        return;
    if (!display && (!d.serialNumber || !graduation_))
        return;
    output_ << QStringLiteral("Firmware: ") + FirmwareText(*firmware);
    if (!display)
        output_ << QStringLiteral("Serial: %1").arg(*d.serialNumber);
    output_ << QStringLiteral("Time used: ") + *timeUsed_;
    output_ << QStringLiteral("Power cycles: ") + *powerCycles_;
    if (!display)
        output_ << *graduation_;
    Succeed();
}

// Splits the range into chunks that never cross a bank end. A read that starts 16 bytes before a
// bank end gets a first chunk of at most 16 bytes, and the rest starts a new bank.
void CtlRunner::StartRead(int32_t address, int count) {
    chunks_.clear();
    readAddress_ = address;
    readBuffer_ = QByteArray(count, '\0');
    for (int32_t a = address; a < address + count;) {
        // A request stays inside one 64 KiB bank.
        const int32_t bankEnd = (a / mem::BankSize + 1) * mem::BankSize;
        // n is the least of the request limit, the bytes still wanted and the bytes left in this
        // bank.
        const int32_t n = std::min<int32_t>({MaxRequestBytes, address + count - a, bankEnd - a});
        chunks_.push_back({a, uint8_t(n)});
        a += n;
    }
    // outstanding_ counts requests sent but not yet answered; a new read starts with none.
    outstanding_ = 0;
    reading_ = true;
    PumpReads();
}

// Walks the chunks in address order and sends unsent ones until kReadWindow are outstanding. With
// 20 chunks, the first call sends 8, and each answer frees a slot for the next.
void CtlRunner::PumpReads() {
    for (Chunk& c : chunks_) {
        if (outstanding_ >= kReadWindow)
            break;
        if (c.sent)
            continue;
        c.sent = true;
        ++outstanding_;
        core_.GetDataFromEEPROM(command_.area, c.address, c.count);
    }
}

// Answers serve two users: the info pieces and the chunked read.
void CtlRunner::OnMemoryAnswer(const MemoryAnswer& a) {
    if (done_)
        return;
    if (phase_ == Phase::Command && command_.kind == Command::Kind::Info && a.bank == 0) {
        const auto* b = reinterpret_cast<const uint8_t*>(a.data.constData());
        // The first three bytes give the time used and the next three the power cycles.
        if (a.address == mem::AliveTimeAndPowerCycles.address && a.count >= 6) {
            timeUsed_ = TimeUsedText(Be24(b), 0).trimmed();
            powerCycles_ = QString::number(Be24(b + 3));
        } else if (a.address == mem::GraduationDate.address && a.count >= 3) {
            graduation_ =
                a.Byte(0) == mem::GraduationDisabled
                    ? En(txt::GraduationDisabled)
                    : QStringLiteral("Graduated until: ") +
                          GraduationText(a.Byte(0), a.Byte(1), a.Byte(2), QLocale::c(), 0);
        }
        CheckInfo();
        return;
    }
    // Answers for another area, or that arrive when no read is running, are ignored.
    if (!reading_ || a.Area() != command_.area)
        return;
    for (Chunk& c : chunks_) {
        // An answer must match a sent, unfinished chunk by address and count, so a repeated answer
        // changes nothing.
        if (!c.sent || c.done || c.address != a.LinearAddress() || c.count != a.count)
            continue;
        c.done = true;
        --outstanding_;
        timeout_.start(options_.timeoutMs); // answers keep coming
        // The data lands at the chunk's offset from the start of the read.
        readBuffer_.replace(c.address - readAddress_, c.count, a.data);
        break;
    }
    // Once every chunk is done the read ends; otherwise the freed slot is used for the next chunk.
    if (std::all_of(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return c.done; })) {
        reading_ = false;
        ReadFinished();
    } else {
        PumpReads();
    }
}

void CtlRunner::ReadFinished() {
    // In the Verifying phase the bytes read back are compared with the bytes written, and nothing
    // is printed.
    if (phase_ == Phase::Verifying) {
        if (readBuffer_ == command_.bytes) {
            Succeed();
        } else if (!verifiedOnce_) {
            // A read may overtake a write in the server's queue: look once more
            // when the queue has drained.
            verifiedOnce_ = true;
            Enter(Phase::Syncing);
            statusWanted_.push_back(StatusPurpose::WriteSync);
            core_.RequestServerStatus();
        } else {
            Fail(QStringLiteral("the device did not store the bytes (read back: %1)")
                     .arg(HexLine(readBuffer_)));
        }
        return;
    }
    // A plain read prints the whole buffer as one hex line.
    output_ << HexLine(readBuffer_);
    Succeed();
}

// Writes are split at bank ends like reads, but they are all queued at once with no window.
void CtlRunner::StartWrite() {
    const int32_t start = command_.address;
    const int total = int(command_.bytes.size());
    for (int offset = 0; offset < total;) {
        const int32_t a = start + offset;
        const int32_t bankEnd = (a / mem::BankSize + 1) * mem::BankSize;
        const int n = std::min<int>({MaxRequestBytes, total - offset, int(bankEnd - a)});
        core_.StoreDataToEEPROM(command_.area, a, command_.bytes.mid(offset, n));
        offset += n;
    }
    Enter(Phase::Syncing);
    statusWanted_.push_back(StatusPurpose::WriteSync);
    // The status request follows the writes, so its answer comes after they are all in the
    // server's queue.
    core_.RequestServerStatus();
}

// The phase check lets only one of the two triggers, the status answer or the free slots, start
// the read-back.
void CtlRunner::Verify() {
    if (phase_ != Phase::Syncing)
        return;
    Enter(Phase::Verifying);
    StartRead(command_.address, int(command_.bytes.size()));
}

} // namespace lmt::client::ctl
