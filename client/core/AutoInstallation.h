#pragma once

#include <core/LimiterStatus.h>
#include <core/OutputCalibration.h>

#include <Language.h>

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace lmt::client {

class ClientCore;

// The automatic installation without its window: zero the microphone
// correction, let the installer set mixer and amplifiers, take the maximum
// allowed level, raise the output level until the limiter's microphone hears
// that level, and correct the microphone against a calibrated meter.
//
// It runs on the event loop: ticks of its own timer and the status reports of
// the core's poll move it on. Every wait is bounded (InstallTimes); a limiter
// that goes away ends it with a message and back in the opening state.
class AutoInstallation : public QObject {
    Q_OBJECT
public:
    // The step labels, in order; -1 none.
    enum Label { AdjustInput, AmplifierPower, MaximumLevel, CalibratingOutput, MicCalibration };
    enum class Phase { Opening, User, LevelEntry, WaitReduction, Sampling, Pause, Finished };

    AutoInstallation(ClientCore& core, InstallTimes times = {}, QObject* parent = nullptr);

    // The opening state, as the dialog is shown.
    void Reset();
    // "Start" / "Next".
    void Next();
    // The level entry dialog took a value.
    void EnterLevel(int dbA);
    // The level entry dialog was closed without a value: "Next" asks again.
    void LevelEntryClosed();
    // A status report of the limiter (the core's poll).
    void TakeStatus(const LimiterStatus& status);
    // The limiter went away or the connection ended.
    void LimiterLost();

    // What the window shows.
    int Step() const { return step_; }
    Phase CurrentPhase() const { return phase_; }
    int Highlighted() const { return highlighted_; }
    int Reached() const { return reached_; } // labels up to this one are enabled
    // The information memo in the program's current language.
    QString Memo() const;
    bool StartEnabled() const { return startEnabled_; }
    bool CancelEnabled() const { return cancelEnabled_; }
    bool Started() const { return started_; }     // "Next" rather than "Start"
    bool Completed() const { return completed_; } // "Done" rather than "Cancel"
    bool Running() const { return !cancelEnabled_; }

    uint8_t OutputLevel() const { return output_; }
    int Threshold() const { return threshold_; }
    std::optional<int> LimiterReading() const { return reading_; }
    int Rounds() const { return rounds_; }

Q_SIGNALS:
    void Changed();
    // Open the level entry dialog: mode 0 the maximum level, 1 the calibrated reading.
    void LevelEntryRequested(int mode);
    void SystemStatusShown(bool shown);
    // The installation completed: record an upload-history entry (system settings).
    void HistoryRequested();

private:
    void Tick();
    void StartRound();
    void Evaluate();
    void FinishOutput(int m);
    void Fail(const LanguageEntry& text);
    void Highlight(int label);
    void SetMemo(const LanguageEntry& text);
    void AddMemo(const LanguageEntry& text, const QString& value = QString(),
                 const LanguageEntry* unit = nullptr);
    void Write(int32_t address, uint8_t value);
    void ReInit();
    QString Text(const LanguageEntry& e) const;

    ClientCore& core_;
    InstallTimes times_;
    QTimer tick_;
    QElapsedTimer waiting_;    // since the current wait began
    QElapsedTimer lastStatus_; // since the last status report
    std::optional<LimiterStatus> status_;

    int step_ = 0;
    Phase phase_ = Phase::Opening;
    int highlighted_ = -1;
    int reached_ = -1;
    // The memo's lines as entries (a value and its unit after), so that the
    // memo follows a change of the program language.
    struct MemoLine {
        const LanguageEntry* text;
        QString value;
        const LanguageEntry* unit;
    };
    QList<MemoLine> memo_;
    bool startEnabled_ = true;
    bool cancelEnabled_ = true;
    bool started_ = false;
    bool completed_ = false;

    uint8_t output_ = 92;
    int entered_ = 0;
    bool levelTaken_ = false; // entered_ holds the level the current step asked for
    int threshold_ = 0;
    std::optional<int> reading_;
    int rounds_ = 0;
    int mic_ = 0, left_ = 0, right_ = 0, taken_ = 0;
};

} // namespace lmt::client
