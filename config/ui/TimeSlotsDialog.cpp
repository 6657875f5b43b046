#include <ui/TimeSlotsDialog.h>

#include <ui/SlotBar.h>
#include <ui/UpDownButtons.h>

#include <core/SlotEditing.h>
#include <core/Texts.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lmt::config {

namespace {
constexpr int FormWidth = 592;
constexpr int FormHeight = 228;
} // namespace

TimeSlotsDialog::TimeSlotsDialog(ConfigImage& image, const ProgramLanguage& language,
                                 QWidget* mainWindow)
    : ToolWindow(mainWindow), image_(image), language_(language) {
    setObjectName(QStringLiteral("TTimeSlots"));
    setFixedSize(FormWidth, FormHeight);

    daySelector_ = new QGroupBox(this);
    daySelector_->setObjectName(QStringLiteral("DaySelector"));
    daySelector_->setGeometry(8, 6, 116, 180);
    auto* dayLayout = new QVBoxLayout(daySelector_);
    dayLayout->setSpacing(2);
    dayButtons_ = new QButtonGroup(this);
    for (int d = 0; d < 7; ++d) {
        days_[size_t(d)] = new QRadioButton(daySelector_);
        days_[size_t(d)]->setObjectName(QStringLiteral("Day%1").arg(d));
        dayButtons_->addButton(days_[size_t(d)], d);
        dayLayout->addWidget(days_[size_t(d)]);
    }
    connect(dayButtons_, &QButtonGroup::idClicked, this, &TimeSlotsDialog::DaySelectorClick);

    // Three rows: the start of a slot and its attenuation, each with its up-down.
    for (int i = 0; i < 5; ++i) {
        labels_[size_t(i)] = new QLabel(this);
        labels_[size_t(i)]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    }
    for (int i = 0; i < 6; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        edit->setFocusPolicy(Qt::NoFocus);
        edits_[size_t(i)] = edit;
        auto* upDown = i < 3 ? new UpDownButtons(0, 96, this) : new UpDownButtons(-20, 0, this);
        upDown->setObjectName(QStringLiteral("UpDown%1").arg(i + 1));
        connect(upDown, &UpDownButtons::Clicked, this,
                [this, i](bool up) { UpDownClick(i + 1, up); });
        upDowns_[size_t(i)] = upDown;
    }
    for (int r = 0; r < 3; ++r) {
        const int y = 10 + r * 56;
        labels_[size_t(r)]->setGeometry(132, y, 70, 18);
        edits_[size_t(r)]->setGeometry(132, y + 20, 50, 24);
        upDowns_[size_t(r)]->setGeometry(182, y + 20, 16, 24);
        edits_[size_t(r + 3)]->setGeometry(210, y + 20, 32, 24);
        upDowns_[size_t(r + 3)]->setGeometry(242, y + 20, 16, 24);
    }
    labels_[3]->setGeometry(210, 10, 84, 18); // "Attenuation" above the first row
    labels_[4]->setGeometry(8, 194, 150, 24); // "Copy this day to"
    copyTo_ = new QComboBox(this);
    copyTo_->setObjectName(QStringLiteral("ComboBox1"));
    copyTo_->setGeometry(160, 194, 170, 24);

    // Hours under the graph, for reading it at a glance.
    const QRect canvas = SlotCanvas();
    for (int h = 0; h <= 24; h += 6) {
        auto* hour = new QLabel(QStringLiteral("%1:00").arg(h), this);
        QFont small = hour->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        hour->setFont(small);
        const int x = canvas.left() + h * 4 * 3;
        const int width = 40;
        const int left = std::clamp(x - width / 2, canvas.left(), canvas.right() + 1 - width);
        hour->setGeometry(left, canvas.bottom() + 3, width, 16);
        hour->setAlignment(h == 0 ? Qt::AlignLeft : h == 24 ? Qt::AlignRight : Qt::AlignHCenter);
    }
    connect(copyTo_, &QComboBox::activated, this, &TimeSlotsDialog::ComboBox1Change);

    canvas_ = new SlotCanvasWidget(this);
    canvas_->setObjectName(QStringLiteral("Canv"));
    canvas_->setGeometry(SlotCanvas());
    const QColor green(0, 128, 0);
    const QColor colours[4] = {green, Qt::yellow, Qt::red, green};
    for (int b = 0; b < 4; ++b) {
        bars_[size_t(b)] = new SlotBar(colours[b], b == 0, canvas_); // TS0 hatched
        bars_[size_t(b)]->setObjectName(QStringLiteral("TS%1").arg(b));
    }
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
    copyTo_->clear();
    for (int d = 0; d < 7; ++d)
        copyTo_->addItem(language_.Text(txt::DayNames[size_t(d)]));
    copyTo_->setPlaceholderText(language_.Text(txt::SelectADay));
    copyTo_->setCurrentIndex(-1);
    UpdateSlotGraph(); // the hints
}

void TimeSlotsDialog::showEvent(QShowEvent* event) {
    // Monday first, then Sunday, so that Sunday is shown freshly.
    days_[1]->setChecked(true);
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
    if (!AllowSlotChange(day, upDown, up))
        return;
    ApplySlotChange(day, upDown, up);
    UpdateSlotGraph();
}

void TimeSlotsDialog::ComboBox1Change(int index) {
    if (index < 0 || index >= DayCount)
        return;
    // The chosen day is not shown, so the graph stays as it is.
    CopyDay(image_, day_, index);
}

void TimeSlotsDialog::UpdateSlotGraph() {
    const DaySlots& day = image_.Days[size_t(day_)];
    const QPoint origin = SlotCanvas().topLeft();
    const auto rects = SlotBars(day);
    for (int b = 0; b < 4; ++b) {
        bars_[size_t(b)]->setGeometry(rects[size_t(b)].translated(-origin));
        bars_[size_t(b)]->setToolTip(SlotHint(day, b, language_));
    }
    const int starts[3] = {day.Start1, day.Start2, day.Start3};
    const int atts[3] = {day.Att1, day.Att2, day.Att3};
    for (int i = 0; i < 3; ++i) {
        edits_[size_t(i)]->setText(QuarterText(starts[i]));
        edits_[size_t(i + 3)]->setText(QString::number(atts[i]));
    }
    for (int i = 0; i < 6; ++i)
        upDowns_[size_t(i)]->SetPosition(UpDownPosition(day, i + 1));
}

} // namespace lmt::config
