#pragma once

#include <core/MonitorHub.h>
#include <ui/MonitorBuffer.h>

#include <QTimer>
#include <QWidget>

namespace lmt {
class Clock;
}

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace lmt::server {

// One of the two monitor windows: the communications monitor ("Data monitor",
// the serial side) or the network monitor ("Network monitor", clients and
// discovery). A line is shown when its level is at most the slider's
// position; "Freeze" stops taking lines (lines meanwhile are lost) until
// "Continue". Every line shows the time it came, to the millisecond. Lines
// are appended in batches on a short timer and the window keeps at most a
// bounded number, so a busy link never waits for the window. "Close" closes it
// as its close box does.
class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultMaxLines = 2000;
    static constexpr int DefaultBatchMs = 250;

    MonitorWindow(MonitorKind kind, MonitorHub& hub, int level = 1, int maxLines = DefaultMaxLines,
                  QWidget* parent = nullptr);

    MonitorKind Kind() const { return kind_; }
    int Level() const;
    void SetLevel(int level);
    bool Frozen() const { return frozen_; }

    // Takes one line of the hub (filtered by kind, level, freeze, and for the
    // network monitor by visibility).
    void AddLine(MonitorKind kind, int level, const QString& raw);
    // Appends the waiting lines now (the batch timer does it otherwise).
    void Flush();
    // The lines as shown, time stamps included.
    QStringList ShownLines() const;
    // The lines' texts without their time stamps.
    QStringList Lines() const;
    // Where the time stamps come from (the system clock unless set).
    void SetClock(const Clock& clock) { clock_ = &clock; }
    int Pending() const { return buffer_.Size(); }

    void SetBatchInterval(int ms) { batchTimer_.setInterval(ms); }

    // One line of state under the text (the network monitor's telemetry);
    // hidden while empty.
    void SetStatusText(const QString& text);
    QString StatusText() const;

Q_SIGNALS:
    // The user closed the window with its close box.
    void ClosedByUser();
    void LevelChanged(int level);
    // A batch was appended.
    void Flushed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ToggleFreeze();
    void ClearText();

    MonitorKind kind_;
    MonitorHub& hub_;
    QPlainTextEdit* memo_;
    QLabel* status_;
    QPushButton* clear_;
    QPushButton* freeze_;
    QPushButton* close_;
    QSlider* level_;
    const Clock* clock_;
    MonitorBuffer buffer_;
    QTimer batchTimer_;
    bool frozen_ = false;
};

} // namespace lmt::server
