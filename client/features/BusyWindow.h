#pragma once

#include <features/FeatureWindow.h>

#include <QTimer>

class QLabel;

namespace lmt::client {

// The busy window: "Working" blinks every 400 ms while a long operation runs.
class BusyWindow : public FeatureWindow {
    Q_OBJECT
public:
    explicit BusyWindow(FeatureContext& context);
    QLabel* WorkLabel() const { return workLabel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* workLabel_;
    QTimer blink_;
};

} // namespace lmt::client
