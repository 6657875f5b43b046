/*
 * Stacks two auto-repeating arrow buttons with no margins or spacing; each click, repeats
 * included, emits Clicked with true for up and false for down. Clicks never move position_: only
 * SetPosition does, clamping it into the range given at construction.
 */
#include <ui/UpDownButtons.h>

#include <QToolButton>
#include <QVBoxLayout>

namespace lmt::config {

UpDownButtons::UpDownButtons(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum) {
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
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Q_EMIT Clicked(true); });
    connect(down_, &QToolButton::clicked, this, [this] { Q_EMIT Clicked(false); });
}

void UpDownButtons::SetPosition(int position) {
    // For example, with a range of -20..0, SetPosition(-25) stores -20.
    position_ = qBound(minimum_, position, maximum_);
}

} // namespace lmt::config
