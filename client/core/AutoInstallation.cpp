/*
 * Runs the automatic installation as a state machine moved on by two sources: the user's Next and
 * level-entry calls, and the event loop, meaning the single-shot tick and the limiter status
 * reports relayed by the core. step_ chooses what Next does in the user-paced steps 0 to 4. phase_
 * chooses what Tick does in the calibration loop: it waits for the reduction, samples a round,
 * evaluates it and pauses, then repeats. Settings go to the limiter's external memory one byte at
 * a time, and each batch is followed by a ReInit command. A failure or a lost limiter goes through
 * Fail, which resets everything and then shows a warning.
 */
#include <core/AutoInstallation.h>

#include <core/ClientCore.h>
#include <core/InstallationTexts.h>

#include <Commands.h>
#include <Conversions.h>
#include <MemoryMap.h>
#include <Prompts.h>

namespace lmt::client {

namespace T = txt::install;

AutoInstallation::AutoInstallation(ClientCore& core, InstallTimes times, QObject* parent)
    : QObject(parent), core_(core), times_(times) {
    // The timer is single-shot, so each phase that wants another tick must start it again. A phase
    // that does not restart it ends the loop.
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, &AutoInstallation::Tick);
    // Both a lost device and a closed connection end a running installation through LimiterLost.
    connect(&core_, &ClientCore::LimiterStatusArrived, this, &AutoInstallation::TakeStatus);
    connect(&core_, &ClientCore::DevicesLost, this, &AutoInstallation::LimiterLost);
    connect(&core_, &ClientCore::Disconnected, this, &AutoInstallation::LimiterLost);
    // Reset puts the object in the opening state. Its Changed signal fires before any outside
    // object can have connected to it.
    Reset();
}

QString AutoInstallation::Text(const LanguageEntry& e) const {
    return core_.Text(e);
}

void AutoInstallation::Reset() {
    tick_.stop();
    step_ = 0;
    phase_ = Phase::Opening;
    highlighted_ = -1;
    reached_ = -1;
    // The memo goes back to a single line: the opening text with no value or unit.
    memo_ = {{&T::Opening, QString(), nullptr}};
    startEnabled_ = true;
    cancelEnabled_ = true;
    started_ = false;
    completed_ = false;
    reading_.reset();
    rounds_ = 0;
    Q_EMIT Changed();
}

void AutoInstallation::Highlight(int label) {
    highlighted_ = label;
    // reached_ only ever grows, so labels already passed stay enabled. Step 4 clears highlighted_
    // directly and leaves reached_ alone.
    reached_ = std::max(reached_, label);
}

void AutoInstallation::SetMemo(const LanguageEntry& text) {
    memo_ = {{&text, QString(), nullptr}};
}

void AutoInstallation::AddMemo(const LanguageEntry& text, const QString& value,
                               const LanguageEntry* unit) {
    memo_.append({&text, value, unit});
}

QString AutoInstallation::Memo() const {
    QStringList lines;
    // The memo is rebuilt from its entries on every call, so a change of program language shows up
    // at once.
    for (const MemoLine& line : memo_)
        lines << Text(*line.text) + line.value + (line.unit ? Text(*line.unit) : QString());
    return lines.join(QLatin1Char('\n'));
}

void AutoInstallation::Write(int32_t address, uint8_t value) {
    // StoreDataToEEPROM drops the write without any signal when no device is present.
    core_.StoreDataToEEPROM(mem::Area::External, address, &value, 1);
}

void AutoInstallation::ReInit() {
    core_.QueueCommand(Cmd::ReInit);
}

void AutoInstallation::Next() {
    // Start is disabled during level entry and calibration, so calls to Next then do nothing.
    if (!startEnabled_)
        return;
    // From the first Next on, Cancel is off, and Running() reports true. Only completion in step 4
    // and Reset turn Cancel back on.
    cancelEnabled_ = false;
    if ((step_ == 3 || step_ == 4) && !levelTaken_) {
        // The entry was closed without a level: ask again rather than use none.
        startEnabled_ = false;
        phase_ = Phase::LevelEntry;
        Q_EMIT Changed();
        Q_EMIT LevelEntryRequested(step_ == 3 ? 0 : 1);
        return;
    }
    switch (step_) {
    case 0:
        completed_ = false;
        Highlight(AdjustInput);
        // Silence first: the output at -50 dB, the microphone uncorrected.
        output_ = 92;
        Write(mem::settings::OutputLevel.address, output_);
        Write(mem::settings::MicCorrection.address, 192);
        ReInit();
        SetMemo(T::SetMixer);
        // started_ makes the button read "Next" instead of "Start".
        started_ = true;
        phase_ = Phase::User;
        step_ = 1;
        break;
    case 1:
        Highlight(AmplifierPower);
        SetMemo(T::SetAmplifiers);
        step_ = 2;
        break;
    case 2:
        // Step 2 stops here and waits. EnterLevel turns Start back on, and the next Next runs step
        // 3 with entered_.
        startEnabled_ = false;
        Highlight(MaximumLevel);
        SetMemo(T::EnterMaximum);
        phase_ = Phase::LevelEntry;
        levelTaken_ = false;
        step_ = 3;
        Q_EMIT Changed();
        Q_EMIT LevelEntryRequested(0);
        return;
    case 3:
        startEnabled_ = false;
        Highlight(CalibratingOutput);
        SetMemo(T::Adjusting);
        threshold_ = entered_;
        levelTaken_ = false;
        Write(mem::settings::Threshold.address, uint8_t(threshold_));
        ReInit();
        Q_EMIT SystemStatusShown(true);
        // Status is polled faster while calibrating. FinishOutput and Fail restore the interval
        // from the options.
        core_.SetStatusPollInterval(times_.statusPollMs);
        AddMemo(T::WaitReduction);
        // Only reports from now on count.
        status_.reset();
        rounds_ = 0;
        phase_ = Phase::WaitReduction;
        // waiting_ bounds the wait for the reduction. lastStatus_ is restarted so that the silence
        // timeout counts from this point and not from an older report.
        waiting_.start();
        lastStatus_.start();
        tick_.start(times_.reductionTickMs);
        break;
    case 4: {
        levelTaken_ = false;
        // FinishOutput sets reading_ before step 4 can be reached. If it is empty, value_or falls
        // back to the entered level.
        const MicrophoneStep s = CorrectMicrophone(reading_.value_or(entered_), entered_);
        if (s.write) {
            Write(mem::settings::MicCorrection.address, uint8_t(s.correction));
            // output_ accumulates each change after passing through ClampCode.
            output_ = ClampCode(output_ + s.outputChange);
            Write(mem::settings::OutputLevel.address, output_);
            ReInit();
        }
        highlighted_ = -1;
        SetMemo(T::Calibrated);
        startEnabled_ = true;
        cancelEnabled_ = true;
        started_ = false;
        completed_ = true;
        phase_ = Phase::Finished;
        step_ = 0;
        Q_EMIT Changed();
        Q_EMIT HistoryRequested();
        return;
    }
    default:
        break;
    }
    Q_EMIT Changed();
}

void AutoInstallation::EnterLevel(int dbA) {
    // Values that arrive when no level entry is open are ignored.
    if (phase_ != Phase::LevelEntry)
        return;
    entered_ = dbA;
    levelTaken_ = true;
    startEnabled_ = true;
    phase_ = Phase::User;
    Q_EMIT Changed();
}

void AutoInstallation::LevelEntryClosed() {
    if (phase_ != Phase::LevelEntry)
        return;
    // levelTaken_ stays false here, so the next Next sees the step unanswered and opens the entry
    // again.
    startEnabled_ = true;
    phase_ = Phase::User;
    Q_EMIT Changed();
}

void AutoInstallation::TakeStatus(const LimiterStatus& status) {
    // The latest report is kept whatever the phase. Restarting lastStatus_ lets Tick measure
    // silence.
    status_ = status;
    lastStatus_.start();
}

void AutoInstallation::LimiterLost() {
    // Running() is !cancelEnabled_, so a loss outside a run is ignored.
    if (Running())
        Fail(T::LimiterLost);
}

void AutoInstallation::Tick() {
    // This check runs before any phase's work, so a silent limiter fails the run even while
    // sampling.
    if (lastStatus_.elapsed() > times_.statusTimeoutMs) {
        Fail(T::LimiterLost);
        return;
    }
    switch (phase_) {
    case Phase::WaitReduction:
        // A round starts once a report shows attenuation of at least 192. Until then ticking
        // continues, up to reductionTimeoutMs after step 3 started waiting_.
        if (status_ && status_->attenuation >= 192)
            StartRound();
        else if (waiting_.elapsed() > times_.reductionTimeoutMs)
            Fail(T::NotSettling);
        else
            tick_.start(times_.reductionTickMs);
        break;
    case Phase::Sampling:
        // status_ is never cleared inside the loop, so if no new report arrives between ticks the
        // same report is added again.
        if (status_) {
            mic_ += status_->microphone + 50;
            left_ += status_->left;
            right_ += status_->right;
            ++taken_;
        }
        // With max(1, samples), a samples setting of zero or less still takes one sample per
        // round.
        if (taken_ >= std::max(1, times_.samples))
            Evaluate();
        else
            tick_.start(times_.sampleTickMs);
        break;
    case Phase::Pause:
        StartRound();
        break;
    default:
        break;
    }
}

void AutoInstallation::StartRound() {
    // rounds_ counts rounds since step 3. With maxRounds = 3, the fourth StartRound fails with
    // NotSettling.
    if (++rounds_ > times_.maxRounds) {
        Fail(T::NotSettling);
        return;
    }
    phase_ = Phase::Sampling;
    // The sums start from zero for each round.
    mic_ = left_ = right_ = taken_ = 0;
    tick_.start(times_.sampleTickMs);
    AddMemo(T::Calculating);
    Q_EMIT Changed();
}

void AutoInstallation::Evaluate() {
    // n is at least 1 so the division is defined. The averages use integer division, so mic_ =
    // 1003 over 4 samples gives m = 250.
    const int n = std::max(1, taken_);
    const int m = mic_ / n;
    if (left_ / n < 156 || right_ / n < 156) { // below -18 dB
        Fail(T::InputTooLow);
        return;
    }
    // status_ is set here because WaitReduction starts a round only when a report is present.
    const CalibrationStep s = CalibrateOutput(m, threshold_, status_->attenuation, times_);
    if (s.write) {
        output_ = ClampCode(output_ + s.change);
        AddMemo(T::OutputAdjusted, ConvertLMTLevelToString(output_), &T::Db);
        Write(mem::settings::OutputLevel.address, output_);
        ReInit();
    }
    if (s.finished) {
        FinishOutput(m);
        return;
    }
    // Pause waits s.waitMs, and then Tick starts the next round.
    phase_ = Phase::Pause;
    tick_.start(s.waitMs);
    Q_EMIT Changed();
}

void AutoInstallation::FinishOutput(int m) {
    // The last round's microphone average is kept for the correction in step 4.
    reading_ = m;
    core_.SetStatusPollInterval(core_.GetOptions().statusPollMs);
    // The final output is written and re-initialised again even when the last Evaluate already
    // wrote it.
    Write(mem::settings::OutputLevel.address, output_);
    ReInit();
    Highlight(MicCalibration);
    SetMemo(T::ReadCalibrated);
    // Start stays disabled from step 3, so step 4 can only be reached through EnterLevel.
    step_ = 4;
    phase_ = Phase::LevelEntry;
    levelTaken_ = false;
    Q_EMIT Changed();
    Q_EMIT LevelEntryRequested(1);
}

void AutoInstallation::Fail(const LanguageEntry& text) {
    tick_.stop();
    core_.SetStatusPollInterval(core_.GetOptions().statusPollMs);
    Q_EMIT SystemStatusShown(false);
    // Back to the opening state before the box, so nothing re-enters meanwhile;
    // what was written stays in the limiter.
    Reset();
    // The warning comes after Reset, so the dialog already shows the opening state behind it.
    core_.GetPrompts().Warning(Text(T::Warning), Text(text));
}

} // namespace lmt::client
