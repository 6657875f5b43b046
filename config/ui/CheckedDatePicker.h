#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace lmt::config {

// A date picker with a calendar drop-down and, optionally, a check box in
// front. Changed comes from the user only (a new date or a click on the
// box); CloseUp when the calendar drop-down closes.
class CheckedDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit CheckedDatePicker(bool withCheckBox, QWidget* parent = nullptr);

    QDate Date() const;
    void SetDate(const QDate& date);
    bool Checked() const;
    void SetChecked(bool checked);
    void SetRange(const QDate& minimum, const QDate& maximum);
    void SetMinimum(const QDate& minimum);
    QDate Minimum() const;
    QDateEdit* Edit() const { return edit_; }
    QCheckBox* Box() const { return box_; }

Q_SIGNALS:
    void Changed();
    void CloseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncEnabled();
    QCheckBox* box_ = nullptr;
    QDateEdit* edit_;
    bool quiet_ = false; // set while the program itself sets the date
};

} // namespace lmt::config
