#pragma once

#include <Language.h>

#include <QWidget>

class QLabel;
class QProgressBar;

namespace lmt::config {

// The progress indicator of a transfer: what runs (a download from, or an
// upload to, a port), its current step, the bar and its percentage.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    ProgressWindow(const ProgramLanguage& language, QWidget* mainWindow);

    void Retranslate();
    // Shows the window at 0 of `maximum`.
    void Start(int maximum);
    // One step; the bar never passes its maximum.
    void Advance();
    int Position() const { return position_; }
    int Maximum() const { return maximum_; }

    // What is in progress ("Downloading settings from /dev/ttyUSB0") and the
    // step it is at ("Reading the identification").
    void SetTask(const QString& task);
    void SetStep(const QString& step);

private:
    void ShowPosition();

    const ProgramLanguage& language_;
    QLabel* task_;      // TaskLabel
    QLabel* step_;      // StepLabel
    QProgressBar* bar_; // ProgressBar1
    QLabel* label_;     // Label1
    int position_ = 0;
    int maximum_ = 100;
};

} // namespace lmt::config
