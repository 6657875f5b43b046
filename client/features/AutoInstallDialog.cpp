/*
 * Shows the automatic installation that AutoInstallation runs: the Start/Next button advances the
 * procedure, and its Changed signal drives Refresh. Refresh enables the steps up to the one
 * reached, bolds the highlighted step, copies the memo and sets the texts and states of the
 * buttons. When the procedure asks for a level, the window disables itself until LevelEntryDialog
 * passes back a value or is closed. History requests go through RecordChange. Each show resets the
 * procedure, and closing is refused while it runs or while Cancel is disabled.
 */
#include <features/AutoInstallDialog.h>

#include <features/HistoryRecording.h>

#include <core/InstallationTexts.h>
#include <core/UploadHistory.h>

#include <ReadableText.h>

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::client {

namespace T = txt::install;

AutoInstallDialog::AutoInstallDialog(FeatureContext& context, InstallTimes times)
    : FeatureWindow(context, QStringLiteral("TAutoInstallForm")), install_(context.core, times),
      levelEntry_(context) {
    auto* progress = new QGroupBox(this);
    progress->setObjectName(QStringLiteral("GroupBox1"));
    auto* steps = new QVBoxLayout(progress);
    // In step order; index i is the step number that Reached() and Highlighted() are compared with
    // in Refresh.
    const LanguageEntry* captions[5] = {&T::AdjustInput, &T::AmplifierPower, &T::MaximumLevel,
                                        &T::CalibratingOutput, &T::MicCalibration};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(progress);
        l->setObjectName(QStringLiteral("Step%1").arg(i));
        Caption(l, *captions[i]);
        steps->addWidget(l);
        labels_[size_t(i)] = l;
    }
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setMinimumSize(340, 160);
    start_ = new QPushButton(this);
    start_->setObjectName(QStringLiteral("StartBut"));
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("CancelBut"));

    auto* top = new QHBoxLayout;
    top->addWidget(progress);
    top->addWidget(memo_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Steps not reached yet are disabled labels, and the whole window is
    // disabled while the level is asked: dimmed, but the memo and the steps
    // stay readable.
    KeepDisabledTextReadable(this);
    Caption(this, T::Caption);
    Caption(progress, T::Progress);
    // The buttons' and the memo's texts follow the procedure's state.
    captions_.Add([this](const QString&) { Refresh(); }, T::Start);

    // The same button is Start and then Next; each click calls Next on the procedure.
    connect(start_, &QPushButton::clicked, &install_, &AutoInstallation::Next);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    connect(&install_, &AutoInstallation::Changed, this, &AutoInstallDialog::Refresh);
    connect(&install_, &AutoInstallation::LevelEntryRequested, this, &AutoInstallDialog::AskLevel);
    connect(&install_, &AutoInstallation::SystemStatusShown, this, [this](bool shown) {
        // Without a status window set, requests to show or hide the status are dropped.
        if (showStatus_)
            showStatus_(shown);
    });
    connect(&install_, &AutoInstallation::HistoryRequested, this,
            &AutoInstallDialog::RecordHistory);
    Refresh();
}

void AutoInstallDialog::AutoInstallClick() {
    if (ctx_.prompts.Ask(Prompts::Kind::Warning, Text(T::Warning), Text(T::WillAdjust),
                         Prompts::Ok | Prompts::Cancel, Prompts::Ok) != Prompts::Ok)
        return;
    OpenAsTool();
}

void AutoInstallDialog::showEvent(QShowEvent* event) {
    // The procedure is reset before the base show handling, so every opening starts from the first
    // step.
    install_.Reset();
    setEnabled(true);
    FeatureWindow::showEvent(event);
    start_->setFocus();
}

void AutoInstallDialog::Refresh() {
    for (int i = 0; i < 5; ++i) {
        QLabel* l = labels_[size_t(i)];
        // With Reached() equal to 2, steps 0 to 2 are enabled and steps 3 and 4 are dimmed.
        l->setEnabled(i <= install_.Reached());
        QFont f = l->font();
        f.setBold(i == install_.Highlighted());
        l->setFont(f);
    }
    // The memo is only rewritten when its text differs from the procedure's.
    if (memo_->toPlainText() != install_.Memo())
        memo_->setPlainText(install_.Memo());
    start_->setText(Text(install_.Started() ? T::Next : T::Start));
    cancel_->setText(Text(install_.Completed() ? T::Done : T::Cancel));
    start_->setEnabled(install_.StartEnabled());
    cancel_->setEnabled(install_.CancelEnabled());
}

void AutoInstallDialog::AskLevel(int mode) {
    // The installation waits for the level; the entry gives it back.
    setEnabled(false);
    const auto back = [this] {
        setEnabled(true);
        raise();
        activateWindow();
        start_->setFocus();
    };
    // The first callback hands the entered level to the procedure, and the second tells it the
    // entry was closed. Both re-enable the window and return focus to Start.
    levelEntry_.Ask(
        mode,
        [this, back](int value) {
            install_.EnterLevel(value);
            back();
        },
        [this, back] {
            install_.LevelEntryClosed();
            back();
        });
}

void AutoInstallDialog::RecordHistory() {
    // RecordChange keeps this window disabled while the entry is written.
    RecordChange(ctx_, this, HistoryMark::SystemSettings, [this](bool) {
        // Re-enabled whatever the result; focus goes to Cancel.
        setEnabled(true);
        cancel_->setFocus();
    });
}

void AutoInstallDialog::closeEvent(QCloseEvent* event) {
    // Closing is refused while Cancel is disabled or the procedure is running; the window stays
    // open.
    if (!cancel_->isEnabled() || install_.Running()) {
        event->ignore();
        return;
    }
    // A level entry that is still open is hidden with this window.
    levelEntry_.hide();
    event->accept();
    CloseTool();
}

} // namespace lmt::client
