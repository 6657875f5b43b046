#pragma once

#include <QWidget>

class QToolButton;

namespace lmt::client {

// The pair of small arrow buttons beside a value label: a position within a
// range, one step per click. The window shows the value in its own format.
class UpDownAdjuster : public QWidget {
    Q_OBJECT
public:
    UpDownAdjuster(int minimum, int maximum, QWidget* parent = nullptr);

    int Position() const { return position_; }
    // Kept within the range; no signal.
    void SetPosition(int position);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    // One step, as a click does.
    void Step(bool up);

Q_SIGNALS:
    // A click moved the position.
    void Moved(int position);

private:
    int minimum_;
    int maximum_;
    int position_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace lmt::client
