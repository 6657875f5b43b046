#pragma once

#include <QWidget>

class QToolButton;

namespace lmt::config {

// The small pair of arrow buttons beside a read-only edit. It keeps a
// position in a range for show; the window decides whether a click may change
// anything (its guard) and what.
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    explicit UpDownButtons(int minimum, int maximum, QWidget* parent = nullptr);

    int Position() const { return position_; }
    void SetPosition(int position);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

Q_SIGNALS:
    void Clicked(bool up);

private:
    int minimum_;
    int maximum_;
    int position_ = 0;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace lmt::config
