#pragma once

#include <features/FeatureWindow.h>

#include <QDateTime>
#include <QLocale>
#include <QTimer>

#include <optional>

class QLabel;

namespace lmt {
struct LimiterStatus;
}

namespace lmt::client {

// The limiter's clock, ticking: read from the clock registers, shown one hour
// on while the limiter's status says daylight saving is active, re-read every
// minute and whenever that state changes; with the clock's offset from this
// computer's clock. Also "Adjust clock": sets the limiter's clock to this
// computer's, on standard time.
class ClockDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit ClockDialog(FeatureContext& context);

    void ShowClock();   // "Read settings" > "Clock": shows it; the main window stays enabled
    void AdjustClock(); // "Adjust settings" > "Adjust clock"
    void SetLocale(const QLocale& locale) { locale_ = locale; }

    // The clock as shown (limiter time plus the hour of daylight saving).
    std::optional<QDateTime> Shown() const { return shown_; }
    bool Ticking() const { return clockRead_ && statusSeen_; }
    std::optional<qint64> OffsetSeconds() const { return offset_; }
    // One tick of ClockSeconds (tests).
    void Tick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ReadClock();
    void OnClock(const MemoryAnswer& answer);
    void OnStatus(const LimiterStatus& status);
    void Reset();
    void ShowTime();

    QLocale locale_;
    QLabel* time_;
    QLabel* date_;
    QLabel* offsetLabel_;
    QTimer seconds_;
    std::optional<QDateTime> shown_;
    std::optional<qint64> offset_;
    bool daylightSaving_ = false;
    bool clockRead_ = false;
    bool statusSeen_ = false;
};

} // namespace lmt::client
