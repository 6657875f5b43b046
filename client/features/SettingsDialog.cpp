/*
 * Builds the settings window: one grid row per SettingField with a caption, a right-aligned value
 * label and an up-down adjuster, then a config-valid row, the owner-info button, a reading label
 * and the finish buttons. Showing the window clears the arrival flags and asks the client core for
 * the two settings blocks in EEPROM. The dispatch routes each answer to OnFirstBlock or
 * OnSecondBlock, which keep the values in asRead_, display them and step the two-step reading.
 * Moving an adjuster rewrites only its label. Closing checks a running upload, then a read still
 * in progress, then changed values in adjust mode, which are uploaded before the window closes.
 */
#include <features/SettingsDialog.h>

#include <features/FinishButtons.h>
#include <features/MarkedUpload.h>
#include <features/SettingsDialogTexts.h>
#include <features/UpDownAdjuster.h>
#include <features/UploadTexts.h>

#include <core/ClientTexts.h>
#include <core/LevelFormat.h>
#include <core/SettingsTexts.h>
#include <core/UploadHistory.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::client {

namespace {
// Object names for a field's value label and adjuster; the caption label gets the value name plus
// "Caption". kNames is indexed by size_t(SettingField), so its rows must stay in the enum's order.
struct Names {
    const char* value;
    const char* adjuster;
};
// By SettingField.
constexpr Names kNames[SettingFieldCount] = {
    {"THLDVal", "THLDUpDown"},
    {"OutputLevel", "OutputUpDown"},
    {"MicrophoneCal", "MicrophoneCalUpDown"},
    {"MaxAttLabel", "MaxAttUpDown"},
    {"SancDur", "SancDurUpDown"},
    {"ToSanction", "TimeToSancUpDown"},
    {"PwrupDel", "PwrUpDown"},
};
} // namespace

SettingsDialog::SettingsDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TSettingsForm")),
      reading_(context.core.Watchdog(), ReadingData::Settings) {
    auto* audio = new QGroupBox(this);
    audio->setObjectName(QStringLiteral("AudioBox"));
    Caption(audio, txt::settingsform::AudioSettings);
    auto* grid = new QGridLayout(audio);
    grid->setHorizontalSpacing(12);
    int row = 0;
    // Rows follow AllSettingFields. For example, the field whose kNames row is {"THLDVal",
    // "THLDUpDown"} gets widgets named THLDValCaption, THLDVal and THLDUpDown.
    for (SettingField f : AllSettingFields) {
        const size_t i = size_t(f);
        auto* label = new QLabel(audio);
        label->setObjectName(QString::fromLatin1(kNames[i].value) + QStringLiteral("Caption"));
        // Power-up mute takes the dialog's own label; every other field uses the core's LabelOf
        // text.
        Caption(label,
                f == SettingField::PowerUpMute ? txt::settingsform::PowerupMute : LabelOf(f));
        values_[i] = new QLabel(audio);
        values_[i]->setObjectName(QString::fromLatin1(kNames[i].value));
        values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Reserves the width of a wide sample text so the value column keeps its size as values
        // change.
        values_[i]->setMinimumWidth(
            values_[i]->fontMetrics().horizontalAdvance(QStringLiteral("-50.0 dB  ")));
        const SettingRange range = RangeOf(f);
        adjusters_[i] = new UpDownAdjuster(range.minimum, range.maximum, audio);
        adjusters_[i]->setObjectName(QString::fromLatin1(kNames[i].adjuster));
        // The range's initial position holds until Show puts the read value in its place.
        adjusters_[i]->SetPosition(range.initial);
        // The lambda captures the field, so one slot serves every adjuster.
        connect(adjusters_[i], &UpDownAdjuster::Moved, this,
                [this, f](int position) { AdjusterMoved(f, position); });
        grid->addWidget(label, row, 0);
        grid->addWidget(values_[i], row, 1);
        grid->addWidget(adjusters_[i], row, 2);
        ++row;
    }
    auto* validLabel = new QLabel(audio);
    validLabel->setObjectName(QStringLiteral("ConfValidCaption"));
    Caption(validLabel, txt::settings::ConfigValid);
    confValid_ = new QLabel(audio);
    confValid_->setObjectName(QStringLiteral("ConfValid"));
    confValid_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(validLabel, row, 0);
    grid->addWidget(confValid_, row, 1);
    ownerInfo_ = new QPushButton(this);
    ownerInfo_->setObjectName(QStringLiteral("OwnerInfo"));
    Caption(ownerInfo_, txt::settingsform::OwnerInfo);
    readingLabel_ = new QLabel(this);
    readingLabel_->setObjectName(QStringLiteral("Readingdata"));
    // Stays hidden until ReadingData reports the panel visible through PanelVisibilityChanged
    // below.
    readingLabel_->hide();
    finish_ = new FinishButtons(this, captions_, ctx_.Language());
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ownerInfo_);
    bottom->addStretch();
    bottom->addWidget(finish_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(audio);
    layout->addWidget(readingLabel_);
    layout->addLayout(bottom);
    Caption(this, txt::settingsform::Caption);
    // On a language change each value label is redrawn from its adjuster's position, so unsaved
    // edits in adjust mode keep showing.
    captions_.OnLanguage([this](int) {
        for (SettingField f : AllSettingFields)
            values_[size_t(f)]->setText(ValueText(f, uint8_t(adjusters_[size_t(f)]->Position())));
    });
    Caption(readingLabel_, txt::ReadingData);

    // The dialog disables itself while the owners dialog is open; OwnerInfoClosed enables it
    // again.
    connect(ownerInfo_, &QPushButton::clicked, this, [this] {
        setEnabled(false);
        Q_EMIT OwnerInfoRequested(mode_ == Mode::Adjust);
    });
    connect(&reading_, &ReadingData::PanelVisibilityChanged, readingLabel_, &QWidget::setVisible);
    // The user gave up waiting: the close procedure runs without its question.
    connect(&reading_, &ReadingData::CloseRequested, this, &QWidget::close);
    // Both consumers take answers only while the window is visible; the handlers then filter by
    // size, by the reading panel and by the arrival flag.
    ctx_.core.Dispatch().AddMemoryConsumer(
        MemoryRoute::SettingsFirstBlock, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnFirstBlock(a); });
    ctx_.core.Dispatch().AddMemoryConsumer(
        MemoryRoute::SettingsSecondBlock, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnSecondBlock(a); });
}

QString SettingsDialog::ValueText(SettingField field, uint8_t value) const {
    // Levels in the program language's notation; times as the settings file has them.
    switch (field) {
    case SettingField::Threshold:
        return SoundLevelText(value, ctx_.Language());
    case SettingField::OutputLevel:
    case SettingField::MicCorrection:
    case SettingField::MaxAttenuation:
        return LevelCodeText(value, ctx_.Language());
    default:
        return SettingValueText(field, value);
    }
}

void SettingsDialog::ReadSystemSettings() {
    Open(Mode::View);
}
void SettingsDialog::AdjustSystemSettings() {
    Open(Mode::Adjust);
}

// A request while the window is already up is ignored, so the mode cannot change under an open
// dialog.
void SettingsDialog::Open(Mode mode) {
    if (isVisible())
        return;
    mode_ = mode;
    for (UpDownAdjuster* a : adjusters_)
        a->setVisible(mode == Mode::Adjust);
    finish_->SetWriting(mode == Mode::Adjust);
    OpenAsTool();
}

void SettingsDialog::showEvent(QShowEvent* event) {
    // Both blocks are awaited again on each showing, and Begin(2) expects one step per block.
    firstIn_ = false;
    secondIn_ = false;
    uploading_ = false;
    setEnabled(true);
    reading_.Begin(2);
    using namespace mem::settings;
    // The two requests go out in this order; their answers come back through the consumers
    // registered in the constructor.
    ctx_.core.GetDataFromEEPROM(FirstBlock.area, FirstBlock.address, uint8_t(FirstBlock.size));
    ctx_.core.GetDataFromEEPROM(SecondBlock.area, SecondBlock.address, uint8_t(SecondBlock.size));
    FeatureWindow::showEvent(event);
}

void SettingsDialog::Show(SettingField field, uint8_t value) {
    // The read value is kept in asRead_ so Changed can compare the adjuster against it later.
    asRead_[field] = value;
    values_[size_t(field)]->setText(ValueText(field, value));
    adjusters_[size_t(field)]->SetPosition(value);
}

void SettingsDialog::OnFirstBlock(const MemoryAnswer& a) {
    // The settings file's read of the whole block is not this dialog's.
    if (a.count != mem::settings::FirstBlock.size || !reading_.PanelVisible() || firstIn_)
        return;
    // TakeFirstBlock decodes the answer's bytes; only the four fields of this block are shown from
    // it.
    SystemSettings s;
    s.TakeFirstBlock(a.data);
    for (SettingField f : {SettingField::Threshold, SettingField::MicCorrection,
                           SettingField::OutputLevel, SettingField::MaxAttenuation})
        Show(f, s[f]);
    // The marker stays in asRead_, so the edited copy made in closeEvent starts from it.
    asRead_.configMarker = s.configMarker;
    confValid_->setText(ConfigValidText(s.configMarker, ctx_.Language()));
    // The flag is set after the values are shown, and Step counts this block toward the two begun
    // in showEvent.
    firstIn_ = true;
    reading_.Step();
}

void SettingsDialog::OnSecondBlock(const MemoryAnswer& a) {
    if (a.count != mem::settings::SecondBlock.size || !reading_.PanelVisible() || secondIn_)
        return;
    SystemSettings s;
    s.TakeSecondBlock(a.data);
    for (SettingField f : {SettingField::SanctionDuration, SettingField::TimeBeforeSanction,
                           SettingField::PowerUpMute})
        Show(f, s[f]);
    secondIn_ = true;
    reading_.Step();
}

// Only the label follows the adjuster; asRead_ keeps the read value.
void SettingsDialog::AdjusterMoved(SettingField field, int position) {
    values_[size_t(field)]->setText(ValueText(field, uint8_t(position)));
}

// True as soon as any adjuster differs from its read value: a threshold read as 90 whose adjuster
// now stands at 92 makes it true.
bool SettingsDialog::Changed() const {
    for (SettingField f : AllSettingFields)
        if (adjusters_[size_t(f)]->Position() != asRead_[f])
            return true;
    return false;
}

void SettingsDialog::OwnerInfoClosed() {
    setEnabled(true);
}

void SettingsDialog::closeEvent(QCloseEvent* event) {
    // The event is always ignored; each path that does close goes through Finish and CloseTool.
    event->ignore();
    if (uploading_)
        return; // the upload closes the dialog when it is done
    if (reading_.PanelVisible() && !ctx_.core.Watchdog().ReadAbort()) {
        // No keeps the dialog open with the read running; Yes ends it without writing anything.
        if (!ctx_.prompts.YesNo(Text(txt::upload::DownloadingInProgress),
                                Text(txt::upload::AbortTransmission)))
            return;
        Finish();
        return;
    }
    // Values that never arrived were never shown: nothing of them is written.
    if (mode_ == Mode::Adjust && ValuesArrived() && Changed() &&
        ctx_.prompts.YesNo(Text(txt::SettingsChangedBang), Text(txt::UploadNewSettings))) {
        // Starting from asRead_ keeps every part of the settings not edited here as it was read,
        // the config marker among them.
        SystemSettings edited = asRead_;
        for (SettingField f : AllSettingFields)
            edited[f] = uint8_t(adjusters_[size_t(f)]->Position());
        // Set before the upload starts, so a close during it returns early; the completion
        // callback calls Finish whatever the result.
        uploading_ = true;
        UploadMarked(ctx_, this, SettingsWrites(edited, 0), HistoryMark::SystemSettings,
                     Activation::Ask, [this](bool) { Finish(); });
        return;
    }
    Finish();
}

// Clears the upload flag and hides the reading panel before the window closes.
void SettingsDialog::Finish() {
    uploading_ = false;
    reading_.Hide();
    CloseTool();
}

} // namespace lmt::client
