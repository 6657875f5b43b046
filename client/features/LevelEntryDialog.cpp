#include <features/LevelEntryDialog.h>

#include <core/InstallationTexts.h>
#include <core/OutputCalibration.h>

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lmt::client {

namespace T = txt::install;

LevelEntryDialog::LevelEntryDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TMaxLvlForm")) {
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    level_ = new QLineEdit(this);
    level_->setObjectName(QStringLiteral("Level"));
    level_->setMaxLength(3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(level_);
    Caption(this, T::Soundlevel);
    // The question follows a change of language while it is asked.
    captions_.Add(
        [this](const QString&) {
            label_->setText(Text(mode_ == 0 ? T::EnterMaximumLabel : T::EnterCalibratedLabel));
        },
        T::EnterMaximumLabel);
    connect(level_, &QLineEdit::returnPressed, this, &LevelEntryDialog::LevelKeyPress);
}

void LevelEntryDialog::Ask(int mode, std::function<void(int)> accepted,
                           std::function<void()> closed) {
    mode_ = mode;
    accepted_ = std::move(accepted);
    closed_ = std::move(closed);
    label_->setText(Text(mode == 0 ? T::EnterMaximumLabel : T::EnterCalibratedLabel));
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
    if (!LevelAccepted(mode_, value)) {
        ctx_.prompts.Error(Text(T::InvalidValue),
                           Text(mode_ == 0 ? T::ThresholdRange : T::CalibratedRange));
        return;
    }
    hide();
    closed_ = {};
    if (auto done = std::exchange(accepted_, {}))
        done(value);
}

void LevelEntryDialog::closeEvent(QCloseEvent* event) {
    accepted_ = {};
    if (auto closed = std::exchange(closed_, {}))
        closed();
    FeatureWindow::closeEvent(event);
}

} // namespace lmt::client
