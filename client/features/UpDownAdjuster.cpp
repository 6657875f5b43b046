/*
 * Builds a narrow column of two auto-repeating arrow buttons that move an integer position one
 * step at a time within a fixed range. Moved is emitted only when a click really changes the
 * value. SetPosition sets the value silently, clamped the same way.
 */
#include <features/UpDownAdjuster.h>

#include <QToolButton>
#include <QVBoxLayout>

namespace lmt::client {

// The position starts at the minimum; qBound expects minimum not above maximum.
UpDownAdjuster::UpDownAdjuster(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), position_(minimum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // Holding a button makes it fire clicked again and again, so the position walks until it
        // reaches a bound.
        b->setAutoRepeat(true);
        b->setFixedSize(18, 11);
        // Without focus, clicking an arrow leaves keyboard focus on the field it adjusts.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(true); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(false); });
}

void UpDownAdjuster::SetPosition(int position) {
    position_ = qBound(minimum_, position, maximum_);
}

void UpDownAdjuster::Step(bool up) {
    const int next = qBound(minimum_, position_ + (up ? 1 : -1), maximum_);
    // At a bound the clamp gives back the same value: position 10 with maximum 10 stays 10, and no
    // signal is sent.
    if (next == position_)
        return;
    position_ = next;
    Q_EMIT Moved(position_);
}

} // namespace lmt::client
