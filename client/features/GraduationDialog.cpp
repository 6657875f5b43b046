/*
 * Shows the limiter's graduation date and, in adjust mode, changes it. Open sets the mode and
 * shows the window. showEvent locks every control and requests 3 bytes at area 0, address 32.
 * OnDate gets the answer through the memory dispatcher, fills both calendars and unlocks what the
 * mode allows. closeEvent writes only in adjust mode and only once the date has arrived: the
 * disabled marker, or a changed date once the user confirms. asRead_ and arrived_ are reset on
 * every show and close, so a reopened window starts empty.
 */
#include <features/GraduationDialog.h>

#include <features/ButtonTexts.h>
#include <features/FinishButtons.h>
#include <features/WindowTexts.h>

#include <core/ClientTexts.h>
#include <core/SettingsFileCheck.h>

#include <ReadableText.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace lmt::client {

namespace {
// Each calendar is limited to the graduation date range and starts disabled. The read date's
// calendar is never enabled again. The new date's calendar is enabled only by OnDate in adjust
// mode, or when the disable box is unchecked.
QCalendarWidget* Calendar(QWidget* parent, const char* name) {
    auto* c = new QCalendarWidget(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setDateRange(FirstGraduationDate(), LastGraduationDate());
    c->setFirstDayOfWeek(Qt::Sunday);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setEnabled(false);
    KeepDisabledTextReadable(c); // a calendar that cannot be changed is still read
    return c;
}
} // namespace

GraduationDialog::GraduationDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TGraduateForm")),
      reading_(context.core.Watchdog(), ReadingData::Graduation) {
    auto* validUntill = new QLabel(this);
    validUntill->setObjectName(QStringLiteral("ValidUntill"));
    auto* updateTo = new QLabel(this);
    updateTo->setObjectName(QStringLiteral("UpdateTo"));
    validUntilDate_ = Calendar(this, "ValidUntilDate");
    newGradDate_ = Calendar(this, "NewGradDate");
    nextYear_ = new QPushButton(this);
    nextYear_->setObjectName(QStringLiteral("Button1"));
    disable_ = new QCheckBox(this);
    disable_->setObjectName(QStringLiteral("CheckBox1"));
    readingLabel_ = new QLabel(this);
    readingLabel_->setObjectName(QStringLiteral("Readingdata"));
    readingLabel_->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(validUntill, 0, 0);
    grid->addWidget(updateTo, 0, 1);
    grid->addWidget(validUntilDate_, 1, 0);
    grid->addWidget(newGradDate_, 1, 1);
    grid->addWidget(disable_, 2, 0);
    grid->addWidget(nextYear_, 2, 1, Qt::AlignRight);
    grid->addWidget(readingLabel_, 3, 0, 1, 2);
    // Both buttons run the close box's path (it writes a changed date).
    finish_ = new FinishButtons(this, captions_, ctx_.Language());
    grid->addWidget(finish_, 4, 0, 1, 2);

    Caption(this, txt::GraduationDates);
    Caption(validUntill, txt::GraduatedUntil);
    Caption(updateTo, txt::NewGraduationDate);
    Caption(nextYear_, txt::NextYear);
    Caption(disable_, txt::DisableGraduation);
    Caption(readingLabel_, txt::ReadingData);

    connect(disable_, &QCheckBox::clicked, this, &GraduationDialog::OnDisableToggled);
    connect(nextYear_, &QPushButton::clicked, this, &GraduationDialog::ProposeNextYear);
    // The reading panel shows and hides the "Reading data" label.
    connect(&reading_, &ReadingData::PanelVisibilityChanged, readingLabel_, &QWidget::setVisible);
    // The user gave up waiting for the date: close without writing.
    connect(&reading_, &ReadingData::CloseRequested, this, &QWidget::close);
    // The consumer is registered with isVisible as its condition. OnDate also filters what it
    // accepts.
    ctx_.core.Dispatch().AddMemoryConsumer(
        MemoryRoute::GraduationDate, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnDate(a); });
}

// Today's date in UTC, taken from the context's clock. It is the fallback when no valid date is
// stored, and the base for the next-year proposal.
QDate GraduationDialog::TodayUtc() const {
    return ctx_.clock.Now().toUTC().date();
}

void GraduationDialog::ReadGraduationDate() {
    Open(Mode::View);
}
void GraduationDialog::AdjustGraduationDate() {
    Open(Mode::Adjust);
}

void GraduationDialog::Open(Mode mode) {
    mode_ = mode;
    // The write button appears only in adjust mode. OpenAsTool shows the window, which runs
    // showEvent and starts the read.
    finish_->SetWriting(mode == Mode::Adjust);
    OpenAsTool();
}

void GraduationDialog::showEvent(QShowEvent* event) {
    // Nothing can be touched until the stored date is in.
    asRead_.reset();
    arrived_ = false;
    validUntilDate_->setEnabled(false);
    newGradDate_->setEnabled(false);
    nextYear_->setEnabled(false);
    disable_->setEnabled(false);
    // One answer is expected, and the Step call in OnDate completes the panel.
    reading_.Begin(1);
    // Requests 3 bytes from area 0 at address 32: year minus 2000, month and day.
    ctx_.core.GetDataFromEEPROM(0, 32, 3);
    FeatureWindow::showEvent(event);
}

void GraduationDialog::OnDate(const MemoryAnswer& a) {
    // Ignores other addresses, answers shorter than 3 bytes, and any answer after the first. A
    // repeated answer therefore never overwrites a date the user has started to change.
    if (a.address != 32 || a.count < 3 || arrived_)
        return;
    arrived_ = true;
    reading_.Step();
    const bool adjust = mode_ == Mode::Adjust;
    // The disable box can be changed only in adjust mode.
    disable_->setEnabled(adjust);
    // A first byte of 255 means graduation is disabled. The calendars keep what they showed, and
    // asRead_ becomes today, so unchecking the box and picking another date counts as a change at
    // close.
    if (a.Byte(0) == 255) {
        disable_->setChecked(true);
        validUntilDate_->setEnabled(false);
        newGradDate_->setEnabled(false);
        nextYear_->setEnabled(false);
        asRead_ = TodayUtc(); // the calendars keep what they showed
        return;
    }
    disable_->setChecked(false);
    newGradDate_->setEnabled(adjust);
    nextYear_->setEnabled(adjust);
    // Bytes 25, 6, 30 give 30 June 2025. Bytes that form no real date, such as a month of 13, give
    // an invalid QDate, and today is shown instead.
    const QDate stored(2000 + a.Byte(0), a.Byte(1), a.Byte(2));
    asRead_ = stored.isValid() ? stored : TodayUtc();
    validUntilDate_->setSelectedDate(*asRead_);
    newGradDate_->setSelectedDate(*asRead_);
}

// Unchecking the box enables the new date and the next-year button; checking it disables them. The
// read date's calendar stays locked either way.
void GraduationDialog::OnDisableToggled(bool checked) {
    validUntilDate_->setEnabled(false);
    newGradDate_->setEnabled(!checked);
    nextYear_->setEnabled(!checked);
}

void GraduationDialog::ProposeNextYear() {
    // On 29 February the next year has no such day: 28 February is shown.
    newGradDate_->setSelectedDate(TodayUtc().addYears(1));
}

void GraduationDialog::closeEvent(QCloseEvent* event) {
    // A date that never arrived was never shown, so nothing is written.
    if (mode_ == Mode::Adjust && arrived_) {
        // A checked box writes 255 255 255 without asking, even when the limiter was already
        // disabled.
        if (disable_->isChecked()) {
            const uint8_t off[3] = {255, 255, 255};
            ctx_.core.StoreDataToEEPROM(0, 32, off, 3);
        } else if (asRead_ && newGradDate_->selectedDate() != *asRead_) {
            // A changed date is written only after the user says yes. On no, nothing is written,
            // but the window still closes.
            if (ctx_.prompts.YesNo(Text(txt::SettingsChangedBang), Text(txt::UploadNewSettings))) {
                const QDate d = newGradDate_->selectedDate();
                // 15 March 2026 is stored as 26, 3, 15.
                const uint8_t date[3] = {uint8_t(d.year() - 2000), uint8_t(d.month()),
                                         uint8_t(d.day())};
                ctx_.core.StoreDataToEEPROM(0, 32, date, 3);
            }
        }
    }
    // Resetting here as well as in showEvent keeps AsRead and DateArrived empty while the window
    // is hidden.
    reading_.Hide();
    asRead_.reset();
    arrived_ = false;
    event->accept();
    // Every close gives the main window back: the buttons, the close box, and the reading panel's
    // give-up.
    CloseTool();
}

} // namespace lmt::client
