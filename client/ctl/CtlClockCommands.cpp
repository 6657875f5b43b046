/*
 * Runs lmtctl's clock, set-clock, history and owner commands against a limiter through ClientCore.
 * Each command moves step_ from Idle through Reading or Recording (and, for set-clock, Syncing and
 * Verifying) to Finished. Memory answers reach OnAnswer only while their route's predicate accepts
 * the current step, and Finish ends the run exactly once. A single-shot timer, restarted by Watch
 * after each useful answer, fails the command when the limiter falls silent. set-clock marks the
 * configuration as being written, stores the clock, records the change in the upload history,
 * marks the configuration valid, waits for the server's queue to drain, then reads the marker and
 * clock back.
 */
#include <ctl/CtlClockCommands.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>
#include <core/LimiterClock.h>
#include <core/OwnerInformation.h>
#include <core/UploadHistory.h>

#include <Clock.h>
#include <Commands.h>
#include <MemoryMap.h>

#include <QDir>

#include <cstdlib>

namespace lmt::client::ctl {

namespace {

// How far the limiter's clock may be off after set-clock: the time the
// writes take to reach it and the read to come back.
constexpr qint64 kSetClockToleranceSecs = 5;

QString Iso(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Only positive offsets get an explicit plus; zero stays bare and negatives carry their own minus,
// so 3 gives "+3", 0 gives "0" and -2 gives "-2".
QString Signed(qint64 secs) {
    return (secs > 0 ? QStringLiteral("+") : QString()) + QString::number(secs);
}

// Joins the names of the set bits in bit order, so 0x05 gives "System settings, Timeslots"; a
// value with none of the four bits set, 0 or 0x10 alike, gives "nothing marked".
QString MarkNames(uint8_t marks) {
    QStringList names;
    if (marks & HistoryMark::SystemSettings)
        names << QStringLiteral("System settings");
    if (marks & HistoryMark::DaylightSaving)
        names << QStringLiteral("DST Table");
    if (marks & HistoryMark::TimeSlots)
        names << QStringLiteral("Timeslots");
    if (marks & HistoryMark::Clock)
        names << QStringLiteral("Clock");
    return names.isEmpty() ? QStringLiteral("nothing marked") : names.join(QStringLiteral(", "));
}

} // namespace

bool IsClockVerb(const QString& verb) {
    return verb == QLatin1String("clock") || verb == QLatin1String("set-clock") ||
           verb == QLatin1String("history") || verb == QLatin1String("owner");
}

// A verb outside this group gives nullopt and leaves error untouched, so ParseCommand can still
// try its other parsers; a known verb followed by any further word is refused.
std::optional<Command> ParseClockCommand(const QStringList& words, QString* error) {
    const QString verb = words.value(0);
    if (!IsClockVerb(verb))
        return std::nullopt;
    if (words.size() != 1) {
        if (error)
            *error = verb + QStringLiteral(" takes no arguments");
        return std::nullopt;
    }
    Command c;
    c.kind = verb == QLatin1String("clock")       ? Command::Kind::Clock
             : verb == QLatin1String("set-clock") ? Command::Kind::SetClock
             : verb == QLatin1String("history")   ? Command::Kind::History
                                                  : Command::Kind::Owner;
    return c;
}

ClockCommand::ClockCommand(ClientCore& core, const Command& command, QString configDir,
                           int timeoutMs, const Clock& clock, QObject* parent)
    : QObject(parent), core_(core), command_(command), configDir_(std::move(configDir)),
      clock_(clock) {
    // Single-shot, and Watch restarts it after each useful answer, so it measures silence since
    // the last progress rather than the length of the whole run.
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeoutMs);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        Finish(false, QStringLiteral("time-out waiting for the limiter's answers"));
    });
    // Nothing starts this command's own timer while step_ is Recording, so the history's load
    // time-out, given the same value, is what bounds that wait.
    history_ = std::make_unique<UploadHistory>(core_, clock_);
    history_->SetLoadTimeout(timeoutMs);
    // The predicates tie each route to the steps that expect it: clock registers while reading or
    // verifying, the settings block holding the marker only while verifying, and owner blocks only
    // while reading.
    core_.Dispatch().AddMemoryConsumer(
        MemoryRoute::Clock, this,
        [this] { return step_ == Step::Reading || step_ == Step::Verifying; },
        [this](const MemoryAnswer& a) { OnAnswer(a); });
    core_.Dispatch().AddMemoryConsumer(
        MemoryRoute::SettingsFirstBlock, this, [this] { return step_ == Step::Verifying; },
        [this](const MemoryAnswer& a) { OnAnswer(a); });
    core_.Dispatch().AddMemoryConsumer(
        MemoryRoute::OwnerInformation, this, [this] { return step_ == Step::Reading; },
        [this](const MemoryAnswer& a) { OnAnswer(a); });
    connect(&core_, &ClientCore::LimiterStatusArrived, this, &ClockCommand::OnStatus);
    // Either signal can end the wait in Syncing: the server reports itself not busy, or all its
    // slots are free. A second trigger finds step_ already moved on, and Verify then only returns.
    connect(&core_, &ClientCore::ServerStatusArrived, this, [this] {
        if (step_ == Step::Syncing && !core_.ServerBusy())
            Verify();
    });
    connect(&core_, &ClientCore::FreeSlotsChanged, this, [this](int free, int total) {
        if (step_ == Step::Syncing && free >= total)
            Verify();
    });
}

ClockCommand::~ClockCommand() = default;

void ClockCommand::Watch() {
    timeout_.start();
}

void ClockCommand::Start() {
    switch (command_.kind) {
    case Command::Kind::Clock:
        ReadClockAndStatus();
        return;
    case Command::Kind::SetClock:
        SetClock();
        return;
    case Command::Kind::History:
        ShowHistory();
        return;
    case Command::Kind::Owner:
        ReadOwner();
        return;
    default:
        Finish(false, QStringLiteral("not a clock command"));
    }
}

void ClockCommand::ReadClockAndStatus() {
    step_ = Step::Reading;
    Watch();
    // Both the registers and the status report must arrive, in either order; ShowClock prints only
    // once it holds both, so whichever arrives second produces the output.
    core_.GetDataFromEEPROM(mem::ClockRegisters.area, mem::ClockRegisters.address,
                            uint8_t(mem::ClockRegisters.size));
    // The status report tells whether the limiter is on summer time.
    core_.QueueCommand(Cmd::RequestStatus);
}

void ClockCommand::OnStatus(const LimiterStatus& status) {
    if (step_ != Step::Reading || command_.kind != Command::Kind::Clock)
        return;
    daylightSaving_ = status.DaylightSaving();
    ShowClock();
}

void ClockCommand::OnAnswer(const MemoryAnswer& a) {
    if (step_ == Step::Finished)
        return;
    // An answer of at least the register size is accepted and cut to that size; a shorter one
    // falls through to the step checks below.
    if (a.Area() == mem::Area::Clock && a.address == mem::ClockRegisters.address &&
        a.count >= mem::ClockRegisters.size) {
        registers_ = a.data.left(mem::ClockRegisters.size);
        Watch();
    } else if (a.Area() == mem::Area::External &&
               a.LinearAddress() == mem::settings::FirstBlock.address &&
               a.count == mem::settings::FirstBlock.size) {
        // The marker is taken at its offset within the first settings block, because it is read as
        // part of that block.
        marker_ = a.Byte(mem::settings::ConfigMarker.address - mem::settings::FirstBlock.address);
        Watch();
    } else if (command_.kind == Command::Kind::Owner && a.Area() == mem::Area::External &&
               a.count == OwnerReadBlock && a.data.size() == OwnerReadBlock) {
        // Only whole, aligned blocks inside the owner area that have not been seen yet are stored;
        // a repeated block is skipped without lowering the count.
        const int32_t offset = a.LinearAddress() - mem::OwnerInformation.address;
        if (offset >= 0 && offset % OwnerReadBlock == 0 && offset < mem::OwnerInformation.size &&
            !ownerReceived_[size_t(offset / OwnerReadBlock)]) {
            ownerReceived_[size_t(offset / OwnerReadBlock)] = true;
            owner_.replace(offset, OwnerReadBlock, a.data);
            --ownerMissing_;
            Watch();
        }
        if (ownerMissing_ == 0) {
            const OwnerFields f = DecodeOwnerInformation(owner_);
            const char* names[OwnerFieldCount] = {"Name", "Address", "ZIP-code", "Place",
                                                  "Telephone"};
            for (int i = 0; i < OwnerFieldCount; ++i)
                output_ << QStringLiteral("%1: %2").arg(QString::fromLatin1(names[i]),
                                                        f[size_t(i)]);
            Finish(true);
        }
        return;
    }
    // Reached after a clock-register or marker answer, and after any answer that matched none of
    // the branches; ShowClock and Verify each return early while a value is still missing.
    if (step_ == Step::Reading)
        ShowClock();
    else if (step_ == Step::Verifying && registers_ && marker_)
        Verify();
}

void ClockCommand::ShowClock() {
    if (!registers_ || !daylightSaving_)
        return;
    const auto limiter = DecodeClockRegisters(*registers_);
    // Register bytes that decode to no time end the command, and the bytes are shown in hex.
    if (!limiter) {
        Finish(false,
               QStringLiteral("the clock registers hold no time: %1").arg(HexLine(*registers_)));
        return;
    }
    output_ << QStringLiteral("Limiter clock: %1 (standard time)").arg(Iso(*limiter));
    output_ << QStringLiteral("Daylight saving: %1")
                   .arg(*daylightSaving_ ? QStringLiteral("active") : QStringLiteral("not active"));
    output_ << QStringLiteral("Shown: %1").arg(Iso(ShownLimiterTime(*limiter, *daylightSaving_)));
    output_ << QStringLiteral("Offset from this computer: %1 s")
                   .arg(Signed(ClockOffsetSeconds(*limiter, clock_.Now())));
    Finish(true);
}

void ClockCommand::SetClock() {
    const InstallerIdentity identity =
        ClientSettings(QDir(configDir_).filePath(QStringLiteral("LMT9.ini"))).Installer();
    const uint8_t writing = mem::settings::ConfigWriting;
    // The marker is set to writing before the clock registers are written, so a run that stops
    // before the final valid write leaves the configuration flagged as incomplete.
    core_.StoreDataToEEPROM(mem::Area::External, mem::settings::ConfigMarker.address, &writing, 1);
    written_ = StandardTimeOf(clock_.Now());
    const auto registers = ClockRegisterBytes(written_);
    core_.StoreDataToEEPROM(mem::ClockArea.area, mem::ClockArea.address, registers.data(),
                            uint8_t(registers.size()));
    // Recording makes every memory-consumer predicate false, so no answer is routed here while the
    // history loads.
    step_ = Step::Recording;
    history_->StoreInstallerInfo(HistoryMark::Clock, identity, [this](bool recorded) {
        if (!recorded) {
            // The marker stays at "writing": the limiter reports its
            // configuration invalid until the change is made again.
            Finish(false, QStringLiteral("the upload history could not be read; the clock change "
                                         "is not complete"));
            return;
        }
        // The marker is set back to valid, and the limiter asked to reinitialise, only after the
        // history entry has been queued.
        const uint8_t valid = mem::settings::ConfigValid;
        core_.StoreDataToEEPROM(mem::Area::External, mem::settings::ConfigMarker.address, &valid,
                                1);
        core_.QueueCommand(Cmd::ReInit);
        Sync();
    });
}

void ClockCommand::Sync() {
    // Every write is in the server's queue before the answer to this; when
    // the queue is empty they have all gone to the limiter.
    step_ = Step::Syncing;
    Watch();
    core_.RequestServerStatus();
}

void ClockCommand::Verify() {
    // On the first call, from the Syncing signals, the old values are cleared so that stale reads
    // cannot pass the check, and both are read back; the check itself runs once OnAnswer holds
    // both.
    if (step_ == Step::Syncing) {
        step_ = Step::Verifying;
        registers_.reset();
        marker_.reset();
        Watch();
        // The marker is read with the block it lies in: that is what the
        // limiter's answers are routed by.
        core_.GetDataFromEEPROM(mem::settings::FirstBlock.area, mem::settings::FirstBlock.address,
                                uint8_t(mem::settings::FirstBlock.size));
        core_.GetDataFromEEPROM(mem::ClockRegisters.area, mem::ClockRegisters.address,
                                uint8_t(mem::ClockRegisters.size));
        return;
    }
    if (step_ != Step::Verifying || !registers_ || !marker_)
        return;
    const auto limiter = DecodeClockRegisters(*registers_);
    // When the clock cannot be decoded, the offset stays 0 and the clock branch below reports the
    // raw bytes instead.
    const qint64 off = limiter ? ClockOffsetSeconds(*limiter, clock_.Now()) : 0;
    // The marker is checked first, then the offset: 5 seconds either way passes and 6 fails.
    if (*marker_ != mem::settings::ConfigValid)
        Finish(false, QStringLiteral("the configuration marker reads %1 instead of %2")
                          .arg(*marker_)
                          .arg(mem::settings::ConfigValid));
    else if (!limiter || std::llabs(off) > kSetClockToleranceSecs)
        Finish(false, QStringLiteral("the limiter's clock reads %1 after setting it to %2")
                          .arg(limiter ? Iso(*limiter) : HexLine(*registers_), Iso(written_)));
    else {
        output_ << QStringLiteral("Clock set to %1 (standard time)").arg(Iso(written_));
        output_ << QStringLiteral("Offset from this computer: %1 s").arg(Signed(off));
        Finish(true);
    }
}

void ClockCommand::ShowHistory() {
    step_ = Step::Recording;
    // Marks of 0 with an empty identity only load the history, so nothing is written; the callback
    // then reads the cached entries.
    history_->StoreInstallerInfo(0, {}, [this](bool loaded) {
        const auto entries = history_->Entries();
        if (!loaded || !entries) {
            Finish(false, QStringLiteral("the upload history could not be read"));
            return;
        }
        for (int k = 0; k < HistoryEntries; ++k) {
            const HistoryEntry& e = (*entries)[size_t(k)];
            // An entry whose month lies outside 1 to 12, or whose hour is 24 or more, is shown as
            // a dash.
            if (!e.Listed()) {
                output_ << QStringLiteral("Entry %1: -").arg(k + 1);
                continue;
            }
            const InstallerIdentity& who = e.identity;
            // Month, day, hour and minute are padded to two digits, so month 3 and minute 5 show
            // as 03 and 05.
            output_ << QStringLiteral("Entry %1: %2-%3-%4 %5:%6  %7")
                           .arg(k + 1)
                           .arg(e.year)
                           .arg(e.month, 2, 10, QLatin1Char('0'))
                           .arg(e.day, 2, 10, QLatin1Char('0'))
                           .arg(e.hour, 2, 10, QLatin1Char('0'))
                           .arg(e.minute, 2, 10, QLatin1Char('0'))
                           .arg(MarkNames(e.marks));
            QStringList fields;
            // The identity texts are stored padded with blanks, so each one is trimmed before the
            // fields are joined.
            for (const QString& s :
                 {who.company, who.contact, who.address, who.zip, who.place, who.country})
                fields << s.trimmed();
            fields << QStringLiteral("Tel. ") + who.telephone.trimmed();
            fields << QStringLiteral("installer %1").arg(who.number);
            output_ << QStringLiteral("  ") + fields.join(QStringLiteral(" | "));
        }
        Finish(true);
    });
}

void ClockCommand::ReadOwner() {
    step_ = Step::Reading;
    // Zero-filled to the full size, so that each block can replace its own slice as it arrives, in
    // any order.
    owner_ = QByteArray(mem::OwnerInformation.size, '\0');
    ownerMissing_ = mem::OwnerInformation.size / OwnerReadBlock;
    ownerReceived_.assign(size_t(ownerMissing_), false);
    Watch();
    for (int i = 0; i < ownerMissing_; ++i)
        core_.GetDataFromEEPROM(mem::Area::External,
                                mem::OwnerInformation.address + OwnerReadBlock * i, OwnerReadBlock);
}

void ClockCommand::Finish(bool ok, const QString& error) {
    if (step_ == Step::Finished)
        return;
    step_ = Step::Finished;
    timeout_.stop();
    // The output lines are passed only on success; on failure the lines gathered so far are
    // dropped and error carries the reason.
    Q_EMIT Done(ok, ok ? output_ : QStringList(), error);
}

} // namespace lmt::client::ctl
