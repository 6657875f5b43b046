#pragma once

#include <features/FeatureWindow.h>

#include <core/DaylightSavingTable.h>
#include <core/ReadingData.h>

#include <QTimeZone>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPushButton;

namespace lmt::client {

class FinishButtons;

// The daylight-saving table: 32 records at 0x200, one per year, with the dates
// on which the limiter's summer time starts and ends. Pick a year in the year
// box and see (view mode) or change (adjust mode) its two dates on the
// calendars; in adjust mode "Fill from time zone" takes every date from this
// year on from the computer's time zone. Closing with changes writes the whole
// table back and records the change in the upload history.
class DaylightSavingDialog : public FeatureWindow {
    Q_OBJECT
public:
    enum class Mode { View, Adjust };
    static constexpr int ViewWatchMs = 8000;
    static constexpr int AdjustWatchMs = 12000;

    explicit DaylightSavingDialog(FeatureContext& context);

    void ReadDaylightSavingTable();   // "Read settings" > "Daylight saving table"
    void AdjustDaylightSavingTable(); // "Adjust settings" > "Daylight saving table"

    // Where "Fill from time zone" takes its rules (the computer's zone).
    void SetTimeZone(const QTimeZone& zone) { zone_ = zone; }

    Mode CurrentMode() const { return mode_; }
    const DaylightSavingTable& Table() const { return table_; }
    bool ReadComplete() const { return readDone_; }
    bool Recording() const { return recording_; }
    ReadingData& Reading() { return reading_; }

    // "Fill from time zone".
    void FillFromTimeZone();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Open(Mode mode);
    void OnRecord(const MemoryAnswer& answer);
    void OnReadFinished();
    void UpdateCurrentDstSelection();
    void DstStartClick();
    int SelectedYear() const;
    void Upload();
    void Finish();

    Mode mode_ = Mode::View;
    DaylightSavingTable table_;
    DaylightSavingTable asRead_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    bool readDone_ = false;
    bool recording_ = false;
    bool updating_ = false; // the calendars are being set, not clicked
    QComboBox* yearBox_;
    QCalendarWidget* start_;
    QCalendarWidget* end_;
    QLabel* readingLabel_;
    FinishButtons* finish_;
    QPushButton* fill_;
    ReadingData reading_;
};

} // namespace lmt::client
