/*
 * Combines an optional check box and a calendar-popup date edit into one picker. User actions
 * reach the owner as Changed. The program's own SetDate, SetRange and SetMinimum set quiet_ around
 * their call, so a date they move emits nothing. An event filter on the calendar's popup window
 * turns its hiding into CloseUp.
 */
#include <ui/CheckedDatePicker.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>

namespace lmt::config {

CheckedDatePicker::CheckedDatePicker(bool withCheckBox, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (withCheckBox) {
        box_ = new QCheckBox(this);
        box_->setObjectName(QStringLiteral("check"));
        layout->addWidget(box_);
        // clicked, unlike toggled, comes only from the user or click(), so SetChecked raises no
        // Changed.
        connect(box_, &QCheckBox::clicked, this, [this] {
            SyncEnabled();
            Q_EMIT Changed();
        });
    }
    edit_ = new QDateEdit(this);
    edit_->setObjectName(QStringLiteral("date"));
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    layout->addWidget(edit_);
    connect(edit_, &QDateEdit::dateChanged, this, [this] {
        if (!quiet_)
            Q_EMIT Changed();
    });
    // The drop-down is a window of its own; its hiding is the close-up.
    edit_->calendarWidget()->window()->installEventFilter(this);
    SyncEnabled();
}

// Without a box the date edit keeps its enabled state.
void CheckedDatePicker::SyncEnabled() {
    // An unticked date is greyed, as the end date of its period is.
    if (box_)
        edit_->setEnabled(box_->isChecked());
}

bool CheckedDatePicker::eventFilter(QObject* watched, QEvent* event) {
    // Only the popup window's Hide counts, and the event is still passed on.
    if (event->type() == QEvent::Hide && watched == edit_->calendarWidget()->window())
        Q_EMIT CloseUp();
    return QWidget::eventFilter(watched, event);
}

QDate CheckedDatePicker::Date() const {
    return edit_->date();
}

void CheckedDatePicker::SetDate(const QDate& date) {
    quiet_ = true;
    edit_->setDate(date);
    quiet_ = false;
}

bool CheckedDatePicker::Checked() const {
    // A picker without a box reads as unchecked.
    return box_ && box_->isChecked();
}

void CheckedDatePicker::SetChecked(bool checked) {
    if (box_)
        box_->setChecked(checked);
    SyncEnabled();
}

void CheckedDatePicker::SetRange(const QDate& minimum, const QDate& maximum) {
    quiet_ = true;
    edit_->setDateRange(minimum, maximum);
    quiet_ = false;
}

void CheckedDatePicker::SetMinimum(const QDate& minimum) {
    quiet_ = true;
    edit_->setMinimumDate(minimum);
    quiet_ = false;
}

QDate CheckedDatePicker::Minimum() const {
    return edit_->minimumDate();
}

} // namespace lmt::config
