#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace lmt {
class Prompts;
class ProgramLanguage;
} // namespace lmt

namespace lmt::client {

class NoDataWatchdog;

// The reading-data protocol of one dialog: its panel ("Reading data...") with
// the count of answers still due. Begin() when the dialog starts reading,
// Step() for every answer that reaches it; Finished() when the count reaches 0
// or the read was aborted. A dialog shows its panel while PanelVisible().
class ReadingData : public QObject {
    Q_OBJECT
public:
    // The dialogs the no-data watchdog asks about, in the order it asks.
    enum Order {
        Owners = 1,
        Settings,
        TimeSlots,
        DaylightSaving,
        SampleData,
        SampleGraph,
        Graduation,
        Other = 100
    };

    ReadingData(NoDataWatchdog& watchdog, int order, QObject* parent = nullptr);
    ~ReadingData() override;

    int WatchOrder() const { return order_; }
    bool PanelVisible() const { return visible_; }
    int Outstanding() const { return outstanding_; }

    // Shows the panel expecting `answers`, sets the watchdog's interval, clears
    // the read-abort flag and starts the watchdog.
    void Begin(int answers, int intervalMs = 8000);
    // One answer arrived: counts it, restarts the watchdog while the read-abort
    // flag is clear, and finishes when all are in or the read was aborted.
    // Returns true when this answer finished the read.
    bool Step();
    // The dialog closed: the panel is hidden without finishing.
    void Hide();

Q_SIGNALS:
    void PanelVisibilityChanged(bool visible);
    void Finished();
    // The user gave up waiting: the dialog closes itself.
    void CloseRequested();

private:
    friend class NoDataWatchdog;
    void SetVisible(bool visible);

    NoDataWatchdog& watchdog_;
    int order_;
    int outstanding_ = 0;
    bool visible_ = false;
};

// The main window's no-data watchdog (NodataTimeout) and the client-wide
// read-abort flag. On expiry it asks, for each dialog whose panel is visible
// in watch order, "Do you want to wait?": Yes restarts it, No sets the
// read-abort flag and asks that dialog to close.
class NoDataWatchdog : public QObject {
    Q_OBJECT
public:
    NoDataWatchdog(Prompts& prompts, const ProgramLanguage& language, QObject* parent = nullptr);

    bool ReadAbort() const { return readAbort_; }
    void SetReadAbort(bool abort) { readAbort_ = abort; }
    bool Active() const { return timer_.isActive(); }
    int Interval() const { return timer_.interval(); }

    void Start(int intervalMs);
    void Restart();
    void Stop() { timer_.stop(); }

    // Runs the expiry now (tests, and the timer).
    void Expire();

private:
    friend class ReadingData;
    void Register(ReadingData* reading);
    void Unregister(ReadingData* reading);

    Prompts& prompts_;
    const ProgramLanguage& language_;
    QTimer timer_;
    bool readAbort_ = false;
    std::vector<ReadingData*> readings_; // sorted by watch order
};

} // namespace lmt::client
