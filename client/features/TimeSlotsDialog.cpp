/*
 * Edits a week of time slots read from the limiter's EEPROM. Showing the dialog clears the working
 * week and requests each day's times and attenuations, fourteen blocks in all; the memory
 * consumers fill working_ and count each block once, and when ReadingData finishes, adjust mode
 * keeps a complete week as asRead_. Leaving a tab parses the shown day back into working_ and
 * refuses invalid input. Closing checks the last shown day and offers to upload a changed week;
 * only Finish actually closes the tool.
 */
#include <features/TimeSlotsDialog.h>

#include <features/FinishButtons.h>
#include <features/MarkedUpload.h>
#include <features/TimeSlotsTexts.h>
#include <features/UpDownAdjuster.h>
#include <features/UploadTexts.h>

#include <core/ClientTexts.h>
#include <core/LevelFormat.h>
#include <core/SettingsTexts.h>
#include <core/UploadHistory.h>

#include <Conversions.h>
#include <MemoryMap.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace lmt::client {

namespace {
// Tab t shows limiter day t + 1.
int DayOfTab(int tab) {
    // E.g. tab 0 gives ConvertNumberToDay(1); the result indexes the week.
    return ConvertNumberToDay(uint8_t(tab + 1));
}

QLineEdit* Edit(QWidget* parent, const QString& name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignCenter);
    // Sized to the text "−30 dB" plus 24 pixels of margin.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("\u221230 dB")) + 24);
    return e;
}
} // namespace

TimeSlotsDialog::TimeSlotsDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TTimeSlotsForm")),
      reading_(context.core.Watchdog(), ReadingData::TimeSlots) {
    days_ = new QTabBar(this);
    days_->setObjectName(QStringLiteral("DaysPage"));
    days_->setUsesScrollButtons(false); // the whole week in sight
    days_->setExpanding(false);
    for (int d = 0; d < DaysPerWeek; ++d) {
        days_->addTab(QString());
        // Each tab's text follows the language through the captions list, keyed by its index.
        captions_.Add([this, d](const QString& text) { days_->setTabText(d, text); },
                      *txt::settings::Days[d]);
    }
    page_ = new QWidget(this);
    page_->setObjectName(QStringLiteral("DayPage"));
    auto* grid = new QGridLayout(page_);
    auto* startCaption = new QLabel(page_);
    auto* attCaption = new QLabel(page_);
    Caption(startCaption, txt::timeslots::StartTime);
    Caption(attCaption, txt::timeslots::Attenuation);
    grid->addWidget(startCaption, 0, 1, Qt::AlignCenter);
    grid->addWidget(attCaption, 0, 2, Qt::AlignCenter);
    const LanguageEntry* slotNames[SlotsPerDay] = {
        &txt::timeslots::Timeslot1, &txt::timeslots::Timeslot2, &txt::timeslots::Timeslot3};
    for (int k = 0; k < SlotsPerDay; ++k) {
        const QString n = QString::number(k + 1);
        auto* label = new QLabel(page_);
        Caption(label, *slotNames[k]);
        times_[size_t(k)] = Edit(page_, QStringLiteral("TS%1Time").arg(n), false);
        // The mask takes digits in the form hh:mm and shows '-' for each empty place.
        times_[size_t(k)]->setInputMask(QStringLiteral("99:99;-"));
        // Attenuation edits are read-only; their values change only through the adjuster beside
        // them.
        atts_[size_t(k)] = Edit(page_, QStringLiteral("TS%1Att").arg(n), true);
        adjusters_[size_t(k)] = new UpDownAdjuster(0, MaxSlotAttenuation, page_);
        adjusters_[size_t(k)]->setObjectName(QStringLiteral("TS%1UpDown").arg(n));
        connect(adjusters_[size_t(k)], &UpDownAdjuster::Moved, this, [this, k](int position) {
            atts_[size_t(k)]->setText(ReductionText(position, ctx_.Language()));
        });
        grid->addWidget(label, k + 1, 0);
        grid->addWidget(times_[size_t(k)], k + 1, 1);
        grid->addWidget(atts_[size_t(k)], k + 1, 2);
        grid->addWidget(adjusters_[size_t(k)], k + 1, 3);
    }
    auto* previous = new QLabel(page_);
    Caption(previous, txt::timeslots::PreviousDay);
    // The midnight attenuation is derived from the previous day and is never edited here.
    midnight_ = Edit(page_, QStringLiteral("TS0Att"), true);
    grid->addWidget(previous, SlotsPerDay + 1, 0, 1, 2);
    grid->addWidget(midnight_, SlotsPerDay + 1, 2);

    readingLabel_ = new QLabel(this);
    readingLabel_->setObjectName(QStringLiteral("Readingdata"));
    readingLabel_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(days_);
    layout->addWidget(page_);
    layout->addWidget(readingLabel_);
    finish_ = new FinishButtons(this, captions_, ctx_.Language());
    layout->addWidget(finish_);
    Caption(this, txt::timeslots::Caption);
    // The attenuations are numbers in the program language's notation.
    captions_.OnLanguage([this](int language) {
        // Redraws from the adjusters rather than from working_, so values adjusted but not yet
        // taken in keep showing.
        for (int k = 0; k < SlotsPerDay; ++k)
            atts_[size_t(k)]->setText(ReductionText(adjusters_[size_t(k)]->Position(), language));
        midnight_->setText(
            ReductionText(MidnightAttenuation(working_, days_->currentIndex()), language));
    });
    Caption(readingLabel_, txt::ReadingData);

    connect(days_, &QTabBar::currentChanged, this, &TimeSlotsDialog::DaysPageChange);
    // ReadingData drives the progress label, the end of reading and closing on request.
    connect(&reading_, &ReadingData::PanelVisibilityChanged, readingLabel_, &QWidget::setVisible);
    connect(&reading_, &ReadingData::Finished, this, &TimeSlotsDialog::ReadFinished);
    connect(&reading_, &ReadingData::CloseRequested, this, &QWidget::close);
    ctx_.core.Dispatch().AddMemoryConsumer(
        MemoryRoute::TimeSlotTimes, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnTimes(a); });
    ctx_.core.Dispatch().AddMemoryConsumer(
        MemoryRoute::TimeSlotAttenuations, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnAttenuations(a); });
}

void TimeSlotsDialog::ReadTimeSlots() {
    Open(Mode::View);
}
void TimeSlotsDialog::AdjustTimeSlots() {
    Open(Mode::Adjust);
}

// Reopening an open dialog is ignored, so its mode cannot change while it is in use.
void TimeSlotsDialog::Open(Mode mode) {
    if (isVisible())
        return;
    mode_ = mode;
    const bool adjust = mode == Mode::Adjust;
    for (int k = 0; k < SlotsPerDay; ++k) {
        // View mode hides the adjusters and makes the times read-only; ReadFinished may lock the
        // times again.
        adjusters_[size_t(k)]->setVisible(adjust);
        times_[size_t(k)]->setReadOnly(!adjust);
    }
    finish_->SetWriting(adjust);
    OpenAsTool();
}

void TimeSlotsDialog::showEvent(QShowEvent* event) {
    // Each showing starts a fresh read: nothing from an earlier session survives.
    working_ = Week{};
    asRead_.reset();
    arrived_ = 0;
    got_.fill(false);
    uploading_ = false;
    days_->setEnabled(false);
    page_->setEnabled(false);
    // Fourteen blocks are expected: seven days of times, then seven of attenuations, matching the
    // order of got_.
    reading_.Begin(2 * DaysPerWeek);
    for (int d = 0; d < DaysPerWeek; ++d) {
        const mem::Span s = mem::SlotTimes.Record(d);
        // Each day's times take two bytes per slot, six in all, which OnTimes checks against.
        ctx_.core.GetDataFromEEPROM(s.area, s.address, 2 * SlotsPerDay);
    }
    for (int d = 0; d < DaysPerWeek; ++d) {
        const mem::Span s = mem::SlotAttenuations.Record(d);
        ctx_.core.GetDataFromEEPROM(s.area, s.address, SlotsPerDay);
    }
    FeatureWindow::showEvent(event);
}

void TimeSlotsDialog::OnTimes(const MemoryAnswer& a) {
    const int32_t record = mem::SlotTimes.IndexOf(a.LinearAddress());
    // Answers of the wrong length, not starting exactly at a record, or for a day already received
    // are ignored, so duplicates cannot count twice.
    if (a.count != 2 * SlotsPerDay || record < 0 ||
        mem::SlotTimes.Record(record).address != a.LinearAddress() || got_[size_t(record)])
        return;
    TakeSlotTimes(working_, a.LinearAddress(), a.data);
    Counted(record);
}

void TimeSlotsDialog::OnAttenuations(const MemoryAnswer& a) {
    const int32_t record = mem::SlotAttenuations.IndexOf(a.LinearAddress());
    if (a.count != SlotsPerDay || record < 0 ||
        mem::SlotAttenuations.Record(record).address != a.LinearAddress() ||
        got_[size_t(DaysPerWeek + record)])
        return;
    TakeSlotAttenuations(working_, a.LinearAddress(), a.data);
    // Attenuation blocks are counted after the seven time blocks, e.g. record 2 becomes block 9.
    Counted(DaysPerWeek + record);
}

void TimeSlotsDialog::Counted(int block) {
    // Blocks arriving once the reading panel is hidden are not counted.
    if (!reading_.PanelVisible())
        return;
    got_[size_t(block)] = true;
    ++arrived_;
    reading_.Step();
}

void TimeSlotsDialog::ReadFinished() {
    // A week that did not arrive whole is only shown: nothing of it is
    // compared or written.
    if (mode_ == Mode::Adjust && WeekArrived())
        asRead_ = working_;
    // Without a complete week read in adjust mode, the times stay read-only, so nothing can be
    // changed or written.
    for (QLineEdit* e : times_)
        e->setReadOnly(!asRead_);
    UpdateCurrentTimeSlotTab();
    days_->setEnabled(true);
    page_->setEnabled(true);
}

void TimeSlotsDialog::UpdateCurrentTimeSlotTab() {
    // Remembers which day the edits show, so DaysPageChanging stores them back into that day.
    shownTab_ = days_->currentIndex();
    const DayRecord& day = working_[size_t(DayOfTab(shownTab_))];
    for (int k = 0; k < SlotsPerDay; ++k) {
        atts_[size_t(k)]->setText(ReductionText(day.Attenuation(k), ctx_.Language()));
        adjusters_[size_t(k)]->SetPosition(day.Attenuation(k));
        times_[size_t(k)]->setText(SlotTimeText(day.Hour(k), day.Minute(k)));
    }
    midnight_->setText(ReductionText(MidnightAttenuation(working_, shownTab_), ctx_.Language()));
}

bool TimeSlotsDialog::DaysPageChanging() {
    // View mode shows what the limiter holds, valid or not.
    if (!asRead_)
        return true;
    const int i = DayOfTab(shownTab_);
    std::array<QString, SlotsPerDay> texts;
    std::array<uint8_t, SlotsPerDay> atts{};
    for (int k = 0; k < SlotsPerDay; ++k) {
        // displayText includes the mask's '-' blanks, which ParseDay then sees.
        texts[size_t(k)] = times_[size_t(k)]->displayText();
        atts[size_t(k)] = uint8_t(adjusters_[size_t(k)]->Position());
    }
    const ParsedDay parsed = ParseDay(texts, atts);
    if (parsed.check != DayCheck::Valid) {
        // The edits keep what was typed; the week falls back to the day as read.
        working_[size_t(i)] = (*asRead_)[size_t(i)];
        ctx_.prompts.Error(Text(txt::timeslots::IllegalTimeslots),
                           Text(txt::timeslots::InvalidData));
        return false;
    }
    working_[size_t(i)] = parsed.record;
    return true;
}

void TimeSlotsDialog::DaysPageChange(int tab) {
    if (tab == shownTab_)
        return;
    if (!DaysPageChanging()) {
        // Blocks currentChanged while the tab is put back, so this handler does not run again.
        const QSignalBlocker block(days_);
        days_->setCurrentIndex(shownTab_);
        return;
    }
    UpdateCurrentTimeSlotTab();
}

void TimeSlotsDialog::closeEvent(QCloseEvent* event) {
    // Every close is refused here; the dialog closes only through Finish and CloseTool.
    event->ignore();
    if (uploading_)
        return; // the upload closes the dialog when it is done
    // While the week is still being read, the user is asked whether to stop; on yes the dialog
    // closes.
    if (reading_.PanelVisible() && !ctx_.core.Watchdog().ReadAbort()) {
        if (ctx_.prompts.YesNo(Text(txt::upload::DownloadingInProgress),
                               Text(txt::upload::AbortTransmission)))
            Finish();
        return;
    }
    if (asRead_) {
        // The day still shown is checked first; an invalid day keeps the dialog open.
        if (!DaysPageChanging())
            return;
        if (working_ != *asRead_ &&
            ctx_.prompts.YesNo(Text(txt::SettingsChangedBang), Text(txt::UploadNewSettings))) {
            uploading_ = true;
            // Only a changed week is written, whole; the dialog closes when the upload reports
            // back, whatever the result.
            UploadMarked(ctx_, this, TimeSlotWrites(working_), HistoryMark::TimeSlots,
                         Activation::Ask, [this](bool) { Finish(); });
            return;
        }
    }
    Finish();
}

void TimeSlotsDialog::Finish() {
    // Clears the upload flag and the read copy so the next showing starts anew.
    uploading_ = false;
    reading_.Hide();
    asRead_.reset();
    CloseTool();
}

} // namespace lmt::client
