/*
 * Edits the bypass table of the configuration image; each period is a start picker with an enable
 * box plus an end picker. showEvent loads the image's periods into the pickers. Edits of a start
 * date or its box drag the end's minimum and date along. FormClose writes all pickers back into
 * the image.
 */
#include <ui/BypassDialog.h>

#include <ui/CheckedDatePicker.h>

#include <core/DeviceInfoView.h>
#include <core/Texts.h>

#include <ReadableText.h>

#include <QGridLayout>
#include <QLabel>

namespace lmt::config {

BypassDialog::BypassDialog(ConfigImage& image, const ProgramLanguage& language, QWidget* mainWindow)
    : ToolWindow(mainWindow), image_(image), language_(language) {
    setObjectName(QStringLiteral("TBypass"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnMinimumWidth(3, 24); // between the two columns of periods
    // Headings over the two dates of each column of periods.
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 2; ++k) {
            QLabel* heading = new QLabel(this);
            heading->setObjectName(
                QStringLiteral("%1Heading%2").arg(QLatin1String(k ? "To" : "From")).arg(c + 1));
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            // Headings sit on row 0 over the date columns at 4 * c + 1 + k: columns 1 and 2 for
            // the left block, 5 and 6 for the right.
            grid->addWidget(heading, 0, 4 * c + 1 + k);
            headings_[size_t(2 * c + k)] = heading;
        }
    }
    for (int p = 0; p < BypassCount; ++p) {
        // Periods 0 to 9 fill rows 1 to 10 of the left block, the rest the right block from column
        // 4. Period 13, for example, goes to row 4, with its label in column 4 and its dates in
        // columns 5 and 6.
        const int row = 1 + p % 10;
        const int col = p < 10 ? 0 : 4;
        labels_[size_t(p)] = new QLabel(this);
        labels_[size_t(p)]->setObjectName(QStringLiteral("Label%1").arg(p + 1));
        starts_[size_t(p)] = new CheckedDatePicker(true, this);
        starts_[size_t(p)]->setObjectName(QStringLiteral("DateTimePicker%1").arg(p + 1));
        ends_[size_t(p)] = new CheckedDatePicker(false, this);
        ends_[size_t(p)]->setObjectName(QStringLiteral("DateTimePicker%1").arg(p + 21));
        for (CheckedDatePicker* picker : {starts_[size_t(p)], ends_[size_t(p)]})
            picker->SetRange(BypassPickerMinimum(), BypassPickerMaximum());
        grid->addWidget(labels_[size_t(p)], row, col);
        grid->addWidget(starts_[size_t(p)], row, col + 1);
        grid->addWidget(ends_[size_t(p)], row, col + 2);
        // Only the start picker is wired: it drives its end picker, never the other way round.
        connect(starts_[size_t(p)], &CheckedDatePicker::Changed, this,
                [this, p] { StartChange(p); });
        connect(starts_[size_t(p)], &CheckedDatePicker::CloseUp, this,
                [this, p] { StartCloseUp(p); });
    }
    // Row 11 is a spacer; the finish buttons span all seven columns of row 12.
    grid->setRowMinimumHeight(11, 8);
    grid->addLayout(FinishButtons(true), 12, 0, 1, 7);
    // An unticked period's dates are greyed, and still readable.
    KeepDisabledTextReadable(this);
    Retranslate();
    setFixedSize(sizeHint());
}

void BypassDialog::Retranslate() {
    setWindowTitle(language_.Text(txt::BypassCaption));
    for (int p = 0; p < BypassCount; ++p)
        labels_[size_t(p)]->setText(language_.Text(txt::BypassPeriod) + QString::number(p + 1));
    for (size_t h = 0; h < headings_.size(); ++h)
        headings_[h]->setText(language_.Text(h % 2 ? txt::BypassTo : txt::BypassFrom));
    RetranslateFinishButtons(language_);
    setFixedSize(sizeHint());
}

void BypassDialog::showEvent(QShowEvent* event) {
    // The image's periods outside the pickers' range are reset before the pickers take their
    // dates.
    ResetBypassOutsidePickerRange(image_);
    for (int p = 0; p < BypassCount; ++p) {
        const BypassPeriod& period = image_.Bypass[size_t(p)];
        CheckedDatePicker* start = starts_[size_t(p)];
        CheckedDatePicker* end = ends_[size_t(p)];
        // The end's full range is restored, because StartChange may have raised its minimum during
        // an earlier showing. SetDate is quiet, so loading does not trigger StartChange.
        end->SetRange(BypassPickerMinimum(), BypassPickerMaximum());
        start->SetDate(period.Start);
        end->SetDate(period.End);
        start->SetChecked(period.Enabled);
        end->setEnabled(period.Enabled);
    }
    ToolWindow::showEvent(event);
}

// Runs on a user's new start date or click on its box. The end is greyed along with the box, may
// not fall before the start, and moves to the next day: a start on the 10th gives an end on the
// 11th.
void BypassDialog::StartChange(int p) {
    CheckedDatePicker* start = starts_[size_t(p)];
    CheckedDatePicker* end = ends_[size_t(p)];
    end->setEnabled(start->Checked());
    end->SetMinimum(start->Date());
    end->SetDate(start->Date().addDays(1));
}

void BypassDialog::StartCloseUp(int p) {
    // When the calendar closes, only the end's minimum follows the start; the end's date is left
    // as it is.
    ends_[size_t(p)]->SetMinimum(starts_[size_t(p)]->Date());
}

void BypassDialog::FormClose() {
    // Each period's enabled flag is the start picker's box; the end picker has none.
    for (int p = 0; p < BypassCount; ++p)
        image_.Bypass[size_t(p)] = {starts_[size_t(p)]->Date(), ends_[size_t(p)]->Date(),
                                    starts_[size_t(p)]->Checked()};
}

} // namespace lmt::config
