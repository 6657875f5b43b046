/*
 * Reads the daylight-saving table record by record and lets it be viewed or edited one year at a
 * time. showEvent requests every record, and OnRecord takes each valid answer into table_, adds
 * its year to the sorted year box and steps the ReadingData progress. When that progress finishes,
 * OnReadFinished keeps a copy in asRead_, selects the current year and enables the box. updating_
 * marks year-box and calendar changes made by the code, so that only user clicks reach
 * DstStartClick and edit table_. On close, table_ is compared with asRead_ and may be uploaded in
 * full; Finish clears both tables and closes the tool.
 */
#include <features/DaylightSavingDialog.h>

#include <features/DaylightSavingTexts.h>
#include <features/FinishButtons.h>
#include <features/MarkedUpload.h>
#include <features/UploadTexts.h>

#include <core/ClientTexts.h>

#include <Commands.h>
#include <MemoryMap.h>

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace lmt::client {

namespace {

// Weeks start on Sunday, and no week numbers are shown.
QCalendarWidget* Calendar(QWidget* parent, const char* name) {
    auto* c = new QCalendarWidget(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setFirstDayOfWeek(Qt::Sunday);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // One year is shown at a time; the year box changes it.
    c->setNavigationBarVisible(true);
    return c;
}

// A record's date as a calendar can show it: a day the month does not have
// becomes its last day.
QDate Shown(int year, int month, int day) {
    // The first of the month checks the year and month. Shown(2023, 2, 31) gives 28 Feb 2023, and
    // a month of 13 gives a null QDate.
    const QDate first(year, month, 1);
    return first.isValid() ? QDate(year, month, std::min(day, first.daysInMonth())) : QDate();
}

} // namespace

DaylightSavingDialog::DaylightSavingDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TDSTForm")),
      reading_(context.core.Watchdog(), ReadingData::DaylightSaving) {
    auto* selectYear = new QLabel(this);
    selectYear->setObjectName(QStringLiteral("SelectYearLabel"));
    yearBox_ = new QComboBox(this);
    yearBox_->setObjectName(QStringLiteral("YearBox"));
    selectYear->setBuddy(yearBox_);
    auto* startLabel = new QLabel(this);
    startLabel->setObjectName(QStringLiteral("DSTStartLabel"));
    auto* endLabel = new QLabel(this);
    endLabel->setObjectName(QStringLiteral("DSTEndLabel"));
    start_ = Calendar(this, "DSTStart");
    end_ = Calendar(this, "DSTEnd");
    readingLabel_ = new QLabel(this);
    readingLabel_->setObjectName(QStringLiteral("ReadingData"));
    readingLabel_->hide();
    fill_ = new QPushButton(this);
    fill_->setObjectName(QStringLiteral("FillFromTimeZone"));

    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(selectYear);
    top->addWidget(yearBox_);
    top->addStretch();
    top->addWidget(fill_);
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(startLabel, 1, 0);
    grid->addWidget(endLabel, 1, 1);
    grid->addWidget(start_, 2, 0);
    grid->addWidget(end_, 2, 1);
    grid->addWidget(readingLabel_, 3, 0, 1, 2);
    finish_ = new FinishButtons(this, captions_, ctx_.Language());
    grid->addWidget(finish_, 4, 0, 1, 2);

    Caption(this, txt::dst::Caption);
    Caption(selectYear, txt::dst::SelectTheYear);
    Caption(startLabel, txt::dst::StartLabel);
    Caption(endLabel, txt::dst::EndLabel);
    Caption(readingLabel_, txt::ReadingData);
    Caption(fill_, txt::dst::FillFromTimeZone);

    // Index changes caused by the code's own clear, insert or selection run with updating_ set and
    // are skipped.
    connect(yearBox_, &QComboBox::currentIndexChanged, this, [this] {
        if (!updating_)
            UpdateCurrentDstSelection();
    });
    connect(start_, &QCalendarWidget::selectionChanged, this, &DaylightSavingDialog::DstStartClick);
    // Both calendars use the same handler, which limits each against the other and stores both
    // dates.
    connect(end_, &QCalendarWidget::selectionChanged, this, &DaylightSavingDialog::DstStartClick);
    connect(fill_, &QPushButton::clicked, this, &DaylightSavingDialog::FillFromTimeZone);
    connect(&reading_, &ReadingData::PanelVisibilityChanged, readingLabel_, &QWidget::setVisible);
    connect(&reading_, &ReadingData::Finished, this, &DaylightSavingDialog::OnReadFinished);
    connect(&reading_, &ReadingData::CloseRequested, this, &QWidget::close);
    ctx_.core.Dispatch().AddMemoryConsumer(
        MemoryRoute::DaylightSavingTable, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnRecord(a); });
}

void DaylightSavingDialog::ReadDaylightSavingTable() {
    Open(Mode::View);
}
void DaylightSavingDialog::AdjustDaylightSavingTable() {
    Open(Mode::Adjust);
}

void DaylightSavingDialog::Open(Mode mode) {
    // A second open while the window is visible does nothing, so the mode cannot change under an
    // open window.
    if (isVisible())
        return;
    mode_ = mode;
    OpenAsTool();
}

void DaylightSavingDialog::showEvent(QShowEvent* event) {
    const bool adjust = mode_ == Mode::Adjust;
    start_->setEnabled(adjust);
    end_->setEnabled(adjust);
    fill_->setVisible(adjust);
    // The fill button waits for a finished, complete read, which OnReadFinished checks.
    fill_->setEnabled(false);
    finish_->SetWriting(adjust);
    yearBox_->setEnabled(false);
    // Clearing the box emits an index change, which must not trigger a selection.
    updating_ = true;
    yearBox_->clear();
    updating_ = false;
    // Both tables are emptied so records from an earlier showing neither count as arrived nor as
    // the read state.
    table_.Clear();
    asRead_.Clear();
    readDone_ = false;
    recording_ = false;
    // Progress expects one step per record; the watch time is 12 s in adjust mode and 8 s in view
    // mode.
    reading_.Begin(DstRecordCount, adjust ? AdjustWatchMs : ViewWatchMs);
    for (int i = 0; i < DstRecordCount; ++i) {
        const mem::Span r = mem::DaylightSaving.Record(i);
        ctx_.core.GetDataFromEEPROM(r.area, r.address, uint8_t(r.size));
    }
    FeatureWindow::showEvent(event);
}

void DaylightSavingDialog::OnRecord(const MemoryAnswer& a) {
    const int index = mem::DaylightSaving.IndexOf(a.LinearAddress());
    // Answers are dropped when they are outside the external area, do not start exactly at a
    // record, have the wrong length, arrive after the reading panel is gone, or repeat a record
    // already taken; a repeat therefore never steps the progress twice.
    if (a.Area() != mem::Area::External || index < 0 ||
        a.LinearAddress() != mem::DaylightSaving.Record(index).address ||
        a.count != mem::DaylightSaving.recordSize || a.data.size() != a.count ||
        !reading_.PanelVisible() || table_.Arrived(index))
        return;
    DstBytes bytes{};
    std::copy_n(a.data.constData(), bytes.size(), bytes.begin());
    // A record that Take refuses adds no year, but it is still counted as a progress step below.
    if (table_.Take(index, bytes)) {
        const QString year = QString::number(table_.Record(index)->year);
        if (yearBox_->findText(year) < 0) {
            // The box is sorted.
            int at = 0;
            while (at < yearBox_->count() && yearBox_->itemText(at).toInt() < year.toInt())
                ++at;
            updating_ = true;
            yearBox_->insertItem(at, year);
            updating_ = false;
        }
    }
    reading_.Step();
}

void DaylightSavingDialog::OnReadFinished() {
    readDone_ = true;
    // Snapshot of the table as read; closing compares against it to find changes.
    asRead_ = table_;
    updating_ = true;
    // No selection here makes UpdateCurrentDstSelection choose the current year.
    yearBox_->setCurrentIndex(-1);
    updating_ = false;
    UpdateCurrentDstSelection();
    yearBox_->setEnabled(true);
    fill_->setEnabled(mode_ == Mode::Adjust && table_.Complete());
}

int DaylightSavingDialog::SelectedYear() const {
    return yearBox_->currentIndex() < 0 ? -1 : yearBox_->currentText().toInt();
}

void DaylightSavingDialog::UpdateCurrentDstSelection() {
    updating_ = true;
    if (yearBox_->currentIndex() < 0)
        yearBox_->setCurrentIndex(
            yearBox_->findText(QString::number(ctx_.clock.Now().toUTC().date().year())));
    const int index = table_.IndexOfYear(SelectedYear());
    if (index >= 0) {
        const DstRecord& r = *table_.Record(index);
        const QDate start = Shown(r.year, r.startMonth, r.startDay);
        QDate end = Shown(r.year, r.endMonth, r.endDay);
        // Example: a start of 30 Mar and an end of 10 Mar both show 30 Mar.
        if (end < start)
            end = start; // a record that ends before it starts: the calendars meet
        // The start calendar can go from 1 Jan to the end date and the end calendar from the start
        // date to 31 Dec, so neither can pass the other.
        start_->setDateRange(QDate(r.year, 1, 1), end);
        end_->setDateRange(start, QDate(r.year, 12, 31));
        // These selections fire selectionChanged, which DstStartClick ignores while updating_ is
        // set.
        start_->setSelectedDate(start);
        end_->setSelectedDate(end);
    }
    updating_ = false;
}

void DaylightSavingDialog::DstStartClick() {
    if (updating_)
        return;
    updating_ = true;
    // Neither calendar can pass the other.
    start_->setMaximumDate(end_->selectedDate());
    end_->setMinimumDate(start_->selectedDate());
    updating_ = false;
    const int index = table_.IndexOfYear(SelectedYear());
    if (index < 0)
        return;
    // The edit goes only into table_; nothing is written before the close question.
    table_.SetDates(index, start_->selectedDate(), end_->selectedDate());
}

void DaylightSavingDialog::FillFromTimeZone() {
    if (mode_ != Mode::Adjust || !readDone_)
        return;
    // Fills from the local date's year on; a count of 0 means nothing was filled, and the user is
    // told so.
    if (table_.FillFromTimeZone(zone_, ctx_.clock.Now().date().year()) == 0)
        ctx_.prompts.Info(Text(txt::dst::FillFromTimeZone), Text(txt::dst::NoSummerTime));
    UpdateCurrentDstSelection();
}

void DaylightSavingDialog::closeEvent(QCloseEvent* event) {
    // The close is refused by default; the window only goes away through Finish and CloseTool.
    event->ignore();
    // While an upload is under way, closing is refused outright.
    if (recording_)
        return;
    // While the read is still running and ReadAbort does not return true, the user is asked
    // whether to abort; answering No keeps the window open.
    if (reading_.PanelVisible() && !ctx_.core.Watchdog().ReadAbort()) {
        if (!ctx_.prompts.YesNo(Text(txt::upload::DownloadingInProgress),
                                Text(txt::upload::AbortTransmission)))
            return;
    } else if (mode_ == Mode::Adjust && readDone_ && table_.Complete() &&
               !table_.SameRecords(asRead_)) {
        if (ctx_.prompts.YesNo(Text(txt::SettingsChangedBang), Text(txt::UploadNewSettings))) {
            // Finish runs later from the upload's callback, so the window stays until then.
            Upload();
            return;
        }
    }
    Finish();
}

void DaylightSavingDialog::Upload() {
    // All 32 records; one that could not be shown goes back as it was read.
    std::vector<MemoryBlock> blocks;
    for (int i = 0; i < DstRecordCount; ++i) {
        // Each record's bytes come from table_, so unchanged records are written as well.
        const DstBytes bytes = table_.BytesToWrite(i);
        const mem::Span r = mem::DaylightSaving.Record(i);
        blocks.push_back(
            {r.area, r.address,
             QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()))});
    }
    // Set before the upload so closeEvent refuses to close until the callback clears it.
    recording_ = true;
    // The callback's result is ignored: the window finishes whether or not the upload succeeded.
    UploadMarked(ctx_, this, blocks, HistoryMark::DaylightSaving, Activation::Ask, [this](bool) {
        recording_ = false;
        Finish();
    });
}

void DaylightSavingDialog::Finish() {
    reading_.Hide();
    table_.Clear();
    asRead_.Clear();
    readDone_ = false;
    CloseTool();
}

} // namespace lmt::client
