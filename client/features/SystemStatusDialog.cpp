/*
 * Shows the limiter's attenuation, left and right audio input levels and microphone level in three
 * group boxes, filled from each LimiterStatus the core emits while the window is visible.
 * ShowStatus formats each value in the program language and remembers the status, so a language
 * switch can redraw the same numbers. The window closes itself when the core reports a disconnect
 * or lost devices, unless the close guard refuses.
 */
#include <features/SystemStatusDialog.h>

#include <features/FinishButtons.h>
#include <features/WindowTexts.h>

#include <core/LevelFormat.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace lmt::client {

namespace {
// Builds a bold, right-aligned value label that shows "-" until a status arrives, with an object
// name so it can be looked up.
QLabel* ValueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(QStringLiteral("-"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

SystemStatusDialog::SystemStatusDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TSystemStatus")) {
    auto* att = new QGroupBox(this);
    att->setObjectName(QStringLiteral("Attlvl"));
    attLabel_ = ValueLabel(att, "AttLabel");
    (new QVBoxLayout(att))->addWidget(attLabel_);

    auto* audio = new QGroupBox(this);
    audio->setObjectName(QStringLiteral("AudioLevel"));
    auto* lLab = new QLabel(audio);
    lLab->setObjectName(QStringLiteral("LLab"));
    auto* rLab = new QLabel(audio);
    rLab->setObjectName(QStringLiteral("RLab"));
    lVal_ = ValueLabel(audio, "LVal");
    rVal_ = ValueLabel(audio, "RVal");
    auto* grid = new QGridLayout(audio);
    grid->addWidget(lLab, 0, 0);
    grid->addWidget(lVal_, 0, 1);
    grid->addWidget(rLab, 1, 0);
    grid->addWidget(rVal_, 1, 1);

    auto* mic = new QGroupBox(this);
    mic->setObjectName(QStringLiteral("Miclvl"));
    micVal_ = ValueLabel(mic, "MicVal");
    (new QVBoxLayout(mic))->addWidget(micVal_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(att);
    layout->addWidget(audio);
    layout->addWidget(mic);
    layout->addWidget(new FinishButtons(this, captions_, ctx_.Language()));
    setMinimumWidth(240);

    Caption(this, txt::Status);
    Caption(att, txt::ReductionLevel);
    Caption(audio, txt::AudioInputLevel);
    Caption(mic, txt::MicrophoneLevel);
    Caption(lLab, txt::Left);
    Caption(rLab, txt::Right);

    // The numbers are written in the program language's notation.
    captions_.OnLanguage([this](int) {
        // Nothing is shown before the first status, so there is nothing to reformat.
        if (shown_)
            ShowStatus(*shown_);
    });
    connect(&ctx_.core, &ClientCore::LimiterStatusArrived, this,
            [this](const LimiterStatus& status) {
                // Reports arriving while hidden are dropped, leaving shown_ at the last displayed
                // status.
                if (isVisible())
                    ShowStatus(status);
            });
    auto closeIfVisible = [this] {
        if (isVisible())
            close();
    };
    connect(&ctx_.core, &ClientCore::Disconnected, this, closeIfVisible);
    connect(&ctx_.core, &ClientCore::DevicesLost, this, closeIfVisible);
}

// Raising and activating bring an already open window to the front.
void SystemStatusDialog::SysStatusClick() {
    show();
    raise();
    activateWindow();
}

void SystemStatusDialog::ShowStatus(const LimiterStatus& s) {
    shown_ = s;
    const int language = ctx_.Language();
    attLabel_->setText(LevelCodeText(s.attenuation, language));
    attLabel_->setProperty("Tag", int(s.attenuation));
    lVal_->setText(LevelCodeText(s.left, language));
    lVal_->setProperty("Tag", int(s.left));
    rVal_->setText(LevelCodeText(s.right, language));
    rVal_->setProperty("Tag", int(s.right));
    // The raw microphone value is offset by 50 before display, e.g. a raw 20 is shown, and tagged,
    // as 70.
    const int dba = s.microphone + 50;
    // A sound level, in dBA as everywhere else the microphone is shown.
    micVal_->setText(SoundLevelText(dba, language));
    micVal_->setProperty("Tag", dba);
}

void SystemStatusDialog::closeEvent(QCloseEvent* event) {
    // With no guard set, the close always proceeds.
    if (refuseClose_ && refuseClose_()) {
        event->ignore();
        return;
    }
    FeatureWindow::closeEvent(event);
}

} // namespace lmt::client
