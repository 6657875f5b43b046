#pragma once

#include <features/FeatureWindow.h>

#include <core/ReadingData.h>
#include <core/TimeSlots.h>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QTabBar;

namespace lmt::client {

class FinishButtons;

class UpDownAdjuster;

// The week's time slots: seven day tabs, Sunday first, each with three start
// times and three attenuations, and the attenuation still in force at
// midnight (slot 3 of the day before). View mode only shows them; adjust mode
// checks every day it leaves and writes the whole week when the dialog closes
// with a change.
class TimeSlotsDialog : public FeatureWindow {
    Q_OBJECT
public:
    enum class Mode { View, Adjust };

    explicit TimeSlotsDialog(FeatureContext& context);

    void ReadTimeSlots();   // "Read settings" > "TimeSlots"
    void AdjustTimeSlots(); // "Adjust settings" > "TimeSlots"

    Mode CurrentMode() const { return mode_; }
    bool WeekArrived() const { return arrived_ == 2 * DaysPerWeek; }
    const Week& Working() const { return working_; }
    ReadingData& Reading() { return reading_; }
    QTabBar* Days() const { return days_; }
    QLineEdit* TimeEdit(int slot) const { return times_[size_t(slot)]; }
    QLineEdit* AttenuationEdit(int slot) const { return atts_[size_t(slot)]; }
    UpDownAdjuster* Adjuster(int slot) const { return adjusters_[size_t(slot)]; }
    QLineEdit* MidnightEdit() const { return midnight_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Open(Mode mode);
    void OnTimes(const MemoryAnswer& answer);
    void OnAttenuations(const MemoryAnswer& answer);
    void Counted(int block);
    void ReadFinished();
    void UpdateCurrentTimeSlotTab();
    void DaysPageChange(int tab);
    // Takes the shown day into the working week; false (after telling the
    // user) when it is not valid.
    bool DaysPageChanging();
    void Finish();

    Mode mode_ = Mode::View;
    Week working_{};
    std::optional<Week> asRead_; // adjust mode, once the week is in
    int arrived_ = 0;
    std::array<bool, 2 * DaysPerWeek> got_{}; // times of each day, then attenuations
    int shownTab_ = 0;
    bool uploading_ = false;
    QTabBar* days_;
    QWidget* page_;
    std::array<QLineEdit*, SlotsPerDay> times_{};
    std::array<QLineEdit*, SlotsPerDay> atts_{};
    std::array<UpDownAdjuster*, SlotsPerDay> adjusters_{};
    QLineEdit* midnight_;
    QLabel* readingLabel_;
    FinishButtons* finish_;
    ReadingData reading_;
};

} // namespace lmt::client
