/*
 * Shows and edits one year's daylight-saving rule at a time from the image's table. showEvent
 * lists the years from the image's base year and shows the first. Picking a year shows its rule,
 * and a user's change of either month goes through DstMonthChanged, whose answer is shown. What
 * the boxes show comes from DstShowRule and DstMonthChanged as DstChoice indexes.
 */
#include <ui/DaylightSavingDialog.h>

#include <core/Texts.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace lmt::config {

DaylightSavingDialog::DaylightSavingDialog(ConfigImage& image, const ProgramLanguage& language,
                                           QWidget* mainWindow)
    : ToolWindow(mainWindow), image_(image), language_(language) {
    setObjectName(QStringLiteral("TDSTForm"));
    auto* grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(1, 180);
    // Pointers to the three members let one loop create the year, start and end boxes as ComboBox1
    // to 3.
    QComboBox** boxes[3] = {&years_, &starts_, &ends_};
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        *boxes[i] = new QComboBox(this); // a choice among the entries only
        (*boxes[i])->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        (*boxes[i])->setMaxVisibleItems(12);
        grid->addWidget(labels_[i], i, 0);
        grid->addWidget(*boxes[i], i, 1);
    }
    grid->setRowMinimumHeight(3, 6);
    grid->addLayout(FinishButtons(true), 4, 0, 1, 2);
    // activated fires on the user's choices only, not on setCurrentIndex.
    connect(years_, &QComboBox::activated, this, &DaylightSavingDialog::ShowYear);
    connect(starts_, &QComboBox::activated, this, &DaylightSavingDialog::MonthChange);
    connect(ends_, &QComboBox::activated, this, &DaylightSavingDialog::MonthChange);
    Retranslate();
}

void DaylightSavingDialog::FillMonths() {
    starts_->clear();
    // Start indexes 0 to 8 are the first nine month names, and index 9 is no time correction.
    for (int m = 0; m < 9; ++m)
        starts_->addItem(language_.Text(txt::MonthNames[size_t(m)]));
    starts_->addItem(language_.Text(txt::NoTimeCorrection));
    ends_->clear();
    // End index 0 is month name 3. With no current item (index -1), the placeholder shows no time
    // correction.
    for (int m = 3; m < 12; ++m)
        ends_->addItem(language_.Text(txt::MonthNames[size_t(m)]));
    ends_->setPlaceholderText(language_.Text(txt::NoTimeCorrection));
}

void DaylightSavingDialog::Retranslate() {
    setWindowTitle(language_.Text(txt::DstCaption));
    labels_[0]->setText(language_.Text(txt::SelectYear));
    labels_[1]->setText(language_.Text(txt::StartMonth));
    labels_[2]->setText(language_.Text(txt::EndMonth));
    FillMonths();
    RetranslateFinishButtons(language_);
    // FillMonths cleared the month boxes, so the current year's rule is shown again in the new
    // language.
    if (years_->currentIndex() >= 0)
        ShowYear(years_->currentIndex());
    setFixedSize(sizeHint());
}

void DaylightSavingDialog::showEvent(QShowEvent* event) {
    years_->clear();
    years_->addItems(DstYearEntries(image_.DstBaseYear));
    years_->setCurrentIndex(0);
    ShowYear(0);
    ToolWindow::showEvent(event);
}

void DaylightSavingDialog::Show(const DstChoice& c) {
    starts_->setCurrentIndex(c.Start);
    ends_->setCurrentIndex(c.End);
    ends_->setEnabled(c.EndEnabled);
}

void DaylightSavingDialog::ShowYear(int year) {
    // Guards against index -1 from an emptied box and against indexes beyond the table.
    if (year < 0 || year >= DstRuleCount)
        return;
    Show(DstShowRule(image_.Dst[size_t(year)]));
}

void DaylightSavingDialog::MonthChange() {
    const int year = years_->currentIndex();
    if (year < 0 || year >= DstRuleCount)
        return;
    const DstChoice now{starts_->currentIndex(), ends_->currentIndex(), ends_->isEnabled()};
    Show(DstMonthChanged(now, image_.Dst[size_t(year)]));
}

} // namespace lmt::config
