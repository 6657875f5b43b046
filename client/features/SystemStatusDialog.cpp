#include <features/SystemStatusDialog.h>

#include <features/WindowTexts.h>

#include <Conversions.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace lmt::client {

namespace {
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
QString LevelText(uint8_t code) {
    return ConvertLMTLevelToString(code) + QStringLiteral(" dB");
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
    setMinimumWidth(240);

    Caption(this, txt::Status);
    Caption(att, txt::ReductionLevel);
    Caption(audio, txt::AudioInputLevel);
    Caption(mic, txt::MicrophoneLevel);
    Caption(lLab, txt::Left);
    Caption(rLab, txt::Right);

    connect(&ctx_.core, &ClientCore::LimiterStatusArrived, this,
            [this](const LimiterStatus& status) {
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

void SystemStatusDialog::SysStatusClick() {
    show();
    raise();
    activateWindow();
}

void SystemStatusDialog::ShowStatus(const LimiterStatus& s) {
    attLabel_->setText(LevelText(s.attenuation));
    attLabel_->setProperty("Tag", int(s.attenuation));
    lVal_->setText(LevelText(s.left));
    lVal_->setProperty("Tag", int(s.left));
    rVal_->setText(LevelText(s.right));
    rVal_->setProperty("Tag", int(s.right));
    const int dba = s.microphone + 50;
    micVal_->setText(QString::number(dba) + QStringLiteral(" dB"));
    micVal_->setProperty("Tag", dba);
}

void SystemStatusDialog::closeEvent(QCloseEvent* event) {
    if (refuseClose_ && refuseClose_()) {
        event->ignore();
        return;
    }
    FeatureWindow::closeEvent(event);
}

} // namespace lmt::client
