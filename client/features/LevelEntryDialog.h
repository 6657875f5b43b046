#pragma once

#include <features/FeatureWindow.h>

#include <functional>

class QLabel;
class QLineEdit;

namespace lmt::client {

// The small "Soundlevel" window of the automatic installation: the maximum
// allowed level (mode 0, 70 to 120 dBA) or the calibrated reading (mode 1,
// 50 to 140 dBA). Enter or "OK" with an accepted number hands it over and
// closes; "Cancel" closes as the close box does.
class LevelEntryDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit LevelEntryDialog(FeatureContext& context);

    // Opens in a mode; accepted(value) runs once a value was taken, closed()
    // when the window was closed without one.
    void Ask(int mode, std::function<void(int)> accepted, std::function<void()> closed = {});
    int Mode() const { return mode_; }
    // Enter in the edit, and "OK".
    void LevelKeyPress();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowMode();

    int mode_ = 0;
    std::function<void(int)> accepted_;
    std::function<void()> closed_;
    QLabel* label_;
    QLineEdit* level_;
    QLabel* range_;
};

} // namespace lmt::client
