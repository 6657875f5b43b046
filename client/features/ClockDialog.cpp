/*
 * Shows the limiter's clock from two inputs: clock-register answers routed to OnClock by the
 * memory dispatcher, and limiter status messages handled by OnStatus. showEvent clears the old
 * state, shows placeholders and requests the registers. OnClock turns them into the shown time and
 * the offset against the computer's clock, then starts the one-second timer. Tick advances the
 * time locally and re-reads at each full minute, and OnStatus re-reads when the daylight-saving
 * flag changes. The time is only shown once both a register read and a status have arrived.
 * AdjustClock writes the computer's standard time back as register bytes.
 */
#include <features/ClockDialog.h>

#include <features/ClockTexts.h>
#include <features/FinishButtons.h>
#include <features/MarkedUpload.h>

#include <core/EventLog.h>
#include <core/LimiterClock.h>

#include <Commands.h>
#include <MemoryMap.h>

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace lmt::client {

ClockDialog::ClockDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TClockForm")) {
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("TimeLabel"));
    time_->setAlignment(Qt::AlignCenter);
    QFont big = time_->font();
    // Doubles the label's point size, so a 9 pt default font becomes 18 pt bold.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    time_->setFont(big);
    date_ = new QLabel(this);
    date_->setObjectName(QStringLiteral("DateLabel"));
    date_->setAlignment(Qt::AlignCenter);
    offsetLabel_ = new QLabel(this);
    offsetLabel_->setObjectName(QStringLiteral("OffsetLabel"));
    offsetLabel_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(time_);
    layout->addWidget(date_);
    layout->addWidget(offsetLabel_);
    layout->addWidget(new FinishButtons(this, captions_, ctx_.Language()));
    setMinimumWidth(300);
    Caption(this, txt::clock::Caption);
    // The date and the offset line are written again in the new language.
    captions_.OnLanguage([this](int) {
        // shown_ is empty until the first valid read, and ShowTime dereferences it, so the rewrite
        // waits for a reading.
        if (shown_)
            ShowTime();
    });

    seconds_.setObjectName(QStringLiteral("ClockSeconds"));
    seconds_.setInterval(1000);
    connect(&seconds_, &QTimer::timeout, this, &ClockDialog::Tick);
    // Clock-route answers are handed to OnClock, with the window's visibility given as the
    // consumer's condition.
    ctx_.core.Dispatch().AddMemoryConsumer(
        MemoryRoute::Clock, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnClock(a); });
    connect(&ctx_.core, &ClientCore::LimiterStatusArrived, this, &ClockDialog::OnStatus);
    // Without the limiter there is no clock to show.
    connect(&ctx_.core, &ClientCore::Disconnected, this, &QWidget::close);
    connect(&ctx_.core, &ClientCore::DevicesLost, this, &QWidget::close);
}

void ClockDialog::ShowClock() {
    show();
    raise();
    activateWindow();
}

void ClockDialog::showEvent(QShowEvent* event) {
    // Reset comes first so a time left from an earlier showing never ticks on under the
    // placeholders.
    Reset();
    time_->setText(QStringLiteral("--:--:--"));
    date_->setText(QStringLiteral(".. 01-01-2004"));
    offsetLabel_->clear();
    // The registers are requested anew at every show.
    ReadClock();
    FeatureWindow::showEvent(event);
}

void ClockDialog::Reset() {
    seconds_.stop();
    shown_.reset();
    offset_.reset();
    daylightSaving_ = false;
    clockRead_ = false;
    statusSeen_ = false;
}

void ClockDialog::ReadClock() {
    ctx_.core.GetDataFromEEPROM(mem::ClockRegisters.area, mem::ClockRegisters.address,
                                uint8_t(mem::ClockRegisters.size));
}

void ClockDialog::OnClock(const MemoryAnswer& a) {
    // Only an answer from the clock area starting exactly at the registers, with at least their
    // size, is used; longer answers pass, shorter ones are dropped.
    if (a.Area() != mem::Area::Clock || a.address != mem::ClockRegisters.address ||
        a.count < mem::ClockRegisters.size)
        return;
    const auto limiter = DecodeClockRegisters(a.data);
    if (!limiter)
        return; // registers that are no time: the dialog keeps showing what it had
    // Until a status has arrived the flag is still false, so no daylight-saving hour is added yet.
    shown_ = ShownLimiterTime(*limiter, daylightSaving_);
    offset_ = ClockOffsetSeconds(*limiter, ctx_.clock.Now());
    clockRead_ = true;
    // A running timer is left alone, so later reads do not shift the phase of the ticks.
    if (!seconds_.isActive())
        seconds_.start();
    // Without a status seen, the time is kept but the placeholders stay on screen.
    if (Ticking())
        ShowTime();
}

void ClockDialog::OnStatus(const LimiterStatus& status) {
    // Statuses that arrive while hidden are ignored, so statusSeen_ only becomes true for the
    // current showing.
    if (!isVisible())
        return;
    statusSeen_ = true;
    // A changed flag re-reads the registers so shown_ is rebuilt with or without the hour; since
    // the flag starts false, only a first status with daylight saving on causes a read.
    if (status.DaylightSaving() != daylightSaving_) {
        daylightSaving_ = status.DaylightSaving();
        ReadClock();
    }
}

void ClockDialog::Tick() {
    if (!Ticking() || !shown_)
        return;
    shown_ = shown_->addSecs(1);
    ShowTime();
    // Each full minute re-reads the limiter, e.g. 12:34:59 ticking to 12:35:00, so the local count
    // drifts from the limiter's clock for at most a minute.
    if (shown_->time().second() == 0)
        ReadClock();
}

void ClockDialog::ShowTime() {
    // The long format may name a zone; the limiter's clock has none.
    const QLocale locale = LocaleForLanguage(ctx_.Language(), locale_);
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Removing 't' drops the zone abbreviation from a format such as "HH:mm:ss t", and trimmed()
    // removes the space it leaves.
    format.remove(QLatin1Char('t'));
    time_->setText(locale.toString(shown_->time(), format.trimmed()));
    date_->setText(TocText(shown_->date(), locale));
    // Positive offsets get an explicit "+", negatives carry their own minus from arg(), and zero
    // has no sign: 5 gives "+5 s", -3 gives "-3 s".
    if (offset_)
        offsetLabel_->setText(Text(txt::clock::Offset) +
                              QStringLiteral("%1%2 s")
                                  .arg(*offset_ > 0 ? QStringLiteral("+") : QString())
                                  .arg(*offset_));
}

void ClockDialog::closeEvent(QCloseEvent* event) {
    // Reset stops the timer so nothing ticks or re-reads while the window is hidden.
    Reset();
    event->accept();
    hide();
}

void ClockDialog::AdjustClock() {
    // Only an explicit Ok goes on; Cancel or closing the question leaves the clock untouched.
    if (ctx_.prompts.Ask(Prompts::Kind::Question, Text(txt::clock::AdjustSystemClock),
                         Text(txt::clock::SetToSystemClock), Prompts::Ok | Prompts::Cancel,
                         Prompts::Ok) != Prompts::Ok)
        return;
    // The computer's current time is converted to standard time before encoding, since the dialog
    // itself adds the daylight-saving hour when it shows the clock.
    const auto registers = ClockRegisterBytes(StandardTimeOf(ctx_.clock.Now()));
    const MemoryBlock clock{
        mem::ClockArea.area, mem::ClockArea.address,
        QByteArray(reinterpret_cast<const char*>(registers.data()), int(registers.size()))};
    // Sent with no parent window, marked as a clock change in the history, and always activated.
    UploadMarked(ctx_, nullptr, {clock}, HistoryMark::Clock, Activation::Always);
}

} // namespace lmt::client
