/*
 * Asks for one whole level in dBA and hands it to the caller. Mode 0 asks for a maximum level, and
 * any other mode for a calibrated level. Ask stores the mode and two callbacks, then shows the
 * window. LevelKeyPress runs on Enter and OK; it checks the value for the mode, and either reports
 * an error and stays open, or hides the window and calls accepted. A close calls closed instead.
 * Each path empties the other callback, so the caller hears from just one of them, once.
 */
#include <features/LevelEntryDialog.h>

#include <features/ButtonTexts.h>

#include <core/InstallationTexts.h>
#include <core/OutputCalibration.h>

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lmt::client {

namespace T = txt::install;

LevelEntryDialog::LevelEntryDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TMaxLvlForm")) {
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    level_ = new QLineEdit(this);
    level_->setObjectName(QStringLiteral("Level"));
    // The length limit and the validator together allow up to three digits, or nothing. Empty text
    // is then the only input for which toInt fails.
    level_->setMaxLength(3);
    // Three digits wide: a level is a whole number of dBA.
    level_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), level_));
    // The field is four zeros wide plus a margin, so three digits fit inside the frame.
    level_->setFixedWidth(level_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    level_->setAlignment(Qt::AlignRight);
    auto* unit = new QLabel(QStringLiteral("dBA"), this);
    unit->setObjectName(QStringLiteral("LevelUnit"));
    range_ = new QLabel(this);
    range_->setObjectName(QStringLiteral("LevelRange"));
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkBut"));
    auto* cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBut"));

    auto* entry = new QHBoxLayout;
    entry->addWidget(level_);
    entry->addWidget(unit);
    entry->addSpacing(12);
    entry->addWidget(range_);
    entry->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addLayout(entry);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    setMinimumWidth(340);

    Caption(this, T::Soundlevel);
    Caption(ok, txt::OkButton);
    Caption(cancel, txt::CancelButton);
    // The question and the range follow a change of language while asked.
    captions_.Add([this](const QString&) { ShowMode(); }, T::EnterMaximumLabel);
    connect(level_, &QLineEdit::returnPressed, this, &LevelEntryDialog::LevelKeyPress);
    // "OK" is Enter; "Cancel" is the close box.
    connect(ok, &QPushButton::clicked, this, &LevelEntryDialog::LevelKeyPress);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void LevelEntryDialog::ShowMode() {
    // The range text takes the mode's low and high values into its first and second placeholders.
    // For a range of 70 to 110, those two numbers appear in that order.
    label_->setText(Text(mode_ == 0 ? T::EnterMaximumLabel : T::EnterCalibratedLabel));
    const LevelRange r = AcceptedLevels(mode_);
    range_->setText(Text(T::AcceptedRange).arg(r.low).arg(r.high));
}

void LevelEntryDialog::Ask(int mode, std::function<void(int)> accepted,
                           std::function<void()> closed) {
    mode_ = mode;
    accepted_ = std::move(accepted);
    closed_ = std::move(closed);
    ShowMode();
    // The field is cleared on every Ask, so an earlier answer is not offered again.
    level_->clear();
    show();
    raise();
    activateWindow();
    level_->setFocus();
}

void LevelEntryDialog::LevelKeyPress() {
    bool ok = false;
    const int value = level_->text().trimmed().toInt(&ok);
    if (!ok)
        return; // not a number: ignored
    // A value out of range for the mode shows an error box. The window stays open with the text as
    // typed.
    if (!LevelAccepted(mode_, value)) {
        ctx_.prompts.Error(Text(T::InvalidValue),
                           Text(mode_ == 0 ? T::ThresholdRange : T::CalibratedRange));
        return;
    }
    hide();
    // closed_ is dropped before accepted runs. Hiding after a valid value therefore never also
    // reports a close.
    closed_ = {};
    if (auto done = std::exchange(accepted_, {}))
        done(value);
}

void LevelEntryDialog::closeEvent(QCloseEvent* event) {
    // accepted_ is dropped first, so a close reports only through closed, and only once.
    accepted_ = {};
    if (auto closed = std::exchange(closed_, {}))
        closed();
    // The base handling accepts the event, so the window hides.
    FeatureWindow::closeEvent(event);
}

} // namespace lmt::client
