/*
 * Edits one day of image_.Days at a time: day_ picks the day, and every change goes straight into
 * the image through SelectDay, AllowSlotChange, ApplySlotChange and CopyDay. UpdateSlotGraph is
 * the one way back to the screen. It redraws the chart and rewrites the six read-only edits and
 * the up-down positions from the image, so it runs after each change. The six up-downs are
 * numbered 1 to 6, the first three for the slot starts and the last three for the attenuations,
 * and the slot-editing calls receive that number.
 */
#include <ui/TimeSlotsDialog.h>

#include <ui/SlotChart.h>
#include <ui/UpDownButtons.h>

#include <core/SlotEditing.h>
#include <core/Texts.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lmt::config {

TimeSlotsDialog::TimeSlotsDialog(ConfigImage& image, const ProgramLanguage& language,
                                 QWidget* mainWindow)
    : ToolWindow(mainWindow), image_(image), language_(language) {
    setObjectName(QStringLiteral("TTimeSlots"));

    daySelector_ = new QGroupBox(this);
    daySelector_->setObjectName(QStringLiteral("DaySelector"));
    auto* dayLayout = new QVBoxLayout(daySelector_);
    dayLayout->setSpacing(2);
    dayButtons_ = new QButtonGroup(this);
    // Each button's id equals its day index, so idClicked hands DaySelectorClick the day directly.
    for (int d = 0; d < 7; ++d) {
        days_[size_t(d)] = new QRadioButton(daySelector_);
        days_[size_t(d)]->setObjectName(QStringLiteral("Day%1").arg(d));
        dayButtons_->addButton(days_[size_t(d)], d);
        dayLayout->addWidget(days_[size_t(d)]);
    }
    dayLayout->addStretch(1);
    connect(dayButtons_, &QButtonGroup::idClicked, this, &TimeSlotsDialog::DaySelectorClick);

    // Three rows: the start of a slot and its attenuation, each with its up-down.
    for (int i = 0; i < 5; ++i) {
        // labels_ 0 to 2 head the three slots, 3 heads the attenuation column, and 4 introduces
        // the copy box.
        labels_[size_t(i)] = new QLabel(this);
        labels_[size_t(i)]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    }
    // Room for the widest value each edit shows.
    const int timeWidth = fontMetrics().horizontalAdvance(QStringLiteral("23:45")) + 16;
    const int levelWidth = fontMetrics().horizontalAdvance(DbText(-MaxAttenuation, language_)) + 16;
    for (int i = 0; i < 6; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFixedWidth(i < 3 ? timeWidth : levelWidth);
        edits_[size_t(i)] = edit;
        // Times run from 0 to 96 quarter hours, 96 being 24 hours; levels run from -20 to 0.
        // SetPosition clamps into these ranges.
        auto* upDown = i < 3 ? new UpDownButtons(0, 96, this) : new UpDownButtons(-20, 0, this);
        upDown->setObjectName(QStringLiteral("UpDown%1").arg(i + 1));
        upDown->setFixedSize(18, edit->sizeHint().height());
        // i is captured by value, so each pair reports its own number, i + 1.
        connect(upDown, &UpDownButtons::Clicked, this,
                [this, i](bool up) { UpDownClick(i + 1, up); });
        upDowns_[size_t(i)] = upDown;
    }
    auto* slotGrid = new QGridLayout;
    slotGrid->setHorizontalSpacing(0);
    slotGrid->setVerticalSpacing(2);
    slotGrid->setColumnMinimumWidth(2, 10); // between the time and the attenuation
    // "Attenuation" heads its column, beside the first slot's label.
    slotGrid->addWidget(labels_[3], 0, 3, 1, 2);
    // Slot r takes row 2r for its label and row 2r + 1 for its edits: the time in columns 0 and 1,
    // the attenuation in columns 3 and 4. Rows 2 and 4, which hold the labels of slots 2 and 3,
    // get a minimum height.
    for (int r = 0; r < 3; ++r) {
        slotGrid->addWidget(labels_[size_t(r)], 2 * r, 0, 1, 2);
        slotGrid->addWidget(edits_[size_t(r)], 2 * r + 1, 0);
        slotGrid->addWidget(upDowns_[size_t(r)], 2 * r + 1, 1);
        slotGrid->addWidget(edits_[size_t(r + 3)], 2 * r + 1, 3);
        slotGrid->addWidget(upDowns_[size_t(r + 3)], 2 * r + 1, 4);
        if (r < 2)
            slotGrid->setRowMinimumHeight(2 * r + 2, 26); // a little air between the slots
    }
    // Row 6, below the last edits, takes any extra height so the rows stay at the top.
    slotGrid->setRowStretch(6, 1);

    chart_ = new SlotChart(language_, this);
    chart_->setObjectName(QStringLiteral("SlotChart"));

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(daySelector_);
    top->addLayout(slotGrid);
    top->addWidget(chart_, 0, Qt::AlignTop);

    copyTo_ = new QComboBox(this);
    copyTo_->setObjectName(QStringLiteral("ComboBox1"));
    copyTo_->setMinimumWidth(170);
    // activated fires only on a user's choice, not on the setCurrentIndex in Retranslate.
    connect(copyTo_, &QComboBox::activated, this, &TimeSlotsDialog::CopyTargetChosen);
    // FinishButtons returns the stretch and the buttons; inserting at 0 to 2 puts the label, the
    // box and a 24-pixel gap before that stretch, at the left.
    QHBoxLayout* bottom = FinishButtons(true);
    bottom->insertWidget(0, labels_[4]); // "Copy this day to"
    bottom->insertWidget(1, copyTo_);
    bottom->insertSpacing(2, 24);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed tool window, sized by its texts
    // chart_ must already exist here, because Retranslate calls into it.
    Retranslate();
    UpdateSlotGraph();
}

void TimeSlotsDialog::Retranslate() {
    setWindowTitle(language_.Text(txt::TimeSlotsCaption));
    daySelector_->setTitle(language_.Text(txt::SelectDay));
    for (int d = 0; d < 7; ++d)
        days_[size_t(d)]->setText(language_.Text(txt::DayNames[size_t(d)]));
    for (int i = 0; i < 3; ++i)
        labels_[size_t(i)]->setText(language_.Text(txt::SlotLabel) + QString::number(i + 1));
    labels_[3]->setText(language_.Text(txt::Attenuation));
    labels_[4]->setText(language_.Text(txt::CopyDayTo));
    // The items are rebuilt in the new language, and index -1 leaves the placeholder shown, so no
    // day appears chosen.
    copyTo_->clear();
    for (int d = 0; d < 7; ++d)
        copyTo_->addItem(language_.Text(txt::DayNames[size_t(d)]));
    copyTo_->setPlaceholderText(language_.Text(txt::SelectADay));
    copyTo_->setCurrentIndex(-1);
    RetranslateFinishButtons(language_);
    chart_->Retranslate();
    UpdateSlotGraph(); // the hints and the numbers
}

void TimeSlotsDialog::showEvent(QShowEvent* event) {
    // Monday first, then Sunday, so that Sunday is shown freshly.
    days_[1]->setChecked(true);
    // setChecked does not emit idClicked, so the handler is called directly.
    DaySelectorClick(1);
    days_[0]->setChecked(true);
    DaySelectorClick(0);
    ToolWindow::showEvent(event);
}

void TimeSlotsDialog::DaySelectorClick(int day) {
    day_ = day;
    SelectDay(image_, day_);
    UpdateSlotGraph();
}

void TimeSlotsDialog::UpDownClick(int upDown, bool up) {
    DaySlots& day = image_.Days[size_t(day_)];
    // A refused click leaves both the image and the display untouched.
    if (!AllowSlotChange(day, upDown, up))
        return;
    ApplySlotChange(day, upDown, up);
    UpdateSlotGraph();
}

void TimeSlotsDialog::CopyTargetChosen(int index) {
    // -1 arrives when nothing is chosen; any index outside 0..DayCount-1 is ignored.
    if (index < 0 || index >= DayCount)
        return;
    // The chosen day is not shown, so the graph stays as it is.
    CopyDay(image_, day_, index);
}

void TimeSlotsDialog::UpdateSlotGraph() {
    const DaySlots& day = image_.Days[size_t(day_)];
    chart_->Show(day);
    const int starts[3] = {day.Start1, day.Start2, day.Start3};
    const int atts[3] = {day.Att1, day.Att2, day.Att3};
    for (int i = 0; i < 3; ++i) {
        edits_[size_t(i)]->setText(QuarterText(starts[i]));
        // The attenuation as the level it leaves: "−5 dB".
        edits_[size_t(i + 3)]->setText(DbText(-atts[i], language_));
    }
    // Positions come from UpDownPosition for numbers 1 to 6 and are clamped to each pair's range.
    for (int i = 0; i < 6; ++i)
        upDowns_[size_t(i)]->SetPosition(UpDownPosition(day, i + 1));
}

} // namespace lmt::config
