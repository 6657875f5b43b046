/*
 * Shows a firmware upload as six step labels and a progress bar in a fixed-size tool window. Reset
 * dims every label and empties the bar, SetStep makes the given step bold and leaves earlier steps
 * lit, and SetProgress fills the bar. The labels follow the order of kSteps, so Index turns a step
 * into the array slot of its label, and current_ holds the slot of the bold one or -1. A close is
 * refused while closable_ is false, and CloseLater's single-shot timer closes through the same
 * closeEvent.
 */
#include "FirmwareUploadWindow.h"

#include <ui/AppIcons.h>

#include <ReadableText.h>

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace lmt::server {

namespace {
// Parallel to kNames: entry i of each belongs to labels_[i], and Index searches this table.
constexpr FirmwareUpload::Step kSteps[6] = {FirmwareUpload::Step::ReadingFile,
                                            FirmwareUpload::Step::ResettingLmt,
                                            FirmwareUpload::Step::UploadingFirmware,
                                            FirmwareUpload::Step::Ready,
                                            FirmwareUpload::Step::Error,
                                            FirmwareUpload::Step::InvalidFile};
// Object name of each label, in the same order as kSteps.
constexpr const char* kNames[6] = {"ReadingFile", "ResettingLMT", "UploadingNewFirmware",
                                   "Ready",       "Error",        "InvalidFile"};
} // namespace

FirmwareUploadWindow::FirmwareUploadWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FirmwareUpload"));
    setWindowTitle(QStringLiteral("FirmwareUpload"));
    setWindowIcon(ApplicationIcon());

    auto* group = new QGroupBox(QStringLiteral("Progress"), this);
    group->setObjectName(QStringLiteral("Progress"));
    auto* steps = new QVBoxLayout(group);
    for (int i = 0; i < 6; ++i) {
        labels_[size_t(i)] = new QLabel(FirmwareUpload::StepText(kSteps[i]), group);
        labels_[size_t(i)]->setObjectName(QLatin1String(kNames[i]));
        // Room for the bold form, so the window keeps its size.
        QFont bold = labels_[size_t(i)]->font();
        bold.setBold(true);
        labels_[size_t(i)]->setMinimumWidth(
            QFontMetrics(bold).horizontalAdvance(labels_[size_t(i)]->text()) + 4);
        steps->addWidget(labels_[size_t(i)]);
    }
    progress_ = new QProgressBar(group);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setMinimumWidth(260);
    steps->addSpacing(6);
    steps->addWidget(progress_);

    // Steps not reached are disabled labels, dimmed but readable.
    KeepDisabledTextReadable(group);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // SetFixedSize holds the window at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Single-shot, so CloseLater closes only once; the close goes through closeEvent and so still
    // respects closable_.
    countdown_.setSingleShot(true);
    connect(&countdown_, &QTimer::timeout, this, &QWidget::close);
    // Reset also stops the timer and sets current_ to -1, the state a new upload starts from.
    Reset();
}

// Linear search of kSteps; a step not among the six gives -1, which StepLabel turns into nullptr
// and SetStep ignores.
int FirmwareUploadWindow::Index(Step step) {
    for (int i = 0; i < 6; ++i)
        if (kSteps[i] == step)
            return i;
    return -1;
}

QLabel* FirmwareUploadWindow::StepLabel(Step step) const {
    const int i = Index(step);
    return i < 0 ? nullptr : labels_[size_t(i)];
}

// Lit maps to the enabled state and current to bold; StepLit and StepCurrent read exactly these
// two properties back.
void FirmwareUploadWindow::Style(int index, bool lit, bool current) {
    QLabel* label = labels_[size_t(index)];
    label->setEnabled(lit);
    QFont f = label->font();
    f.setBold(current);
    label->setFont(f);
}

void FirmwareUploadWindow::Reset() {
    countdown_.stop();
    current_ = -1;
    for (int i = 0; i < 6; ++i)
        Style(i, false, false);
    // A range of 0..1 at value 0 shows an empty bar, since a 0..0 range would show a busy
    // indicator.
    progress_->setRange(0, 1);
    progress_->setValue(0);
}

void FirmwareUploadWindow::SetStep(Step step) {
    const int i = Index(step);
    if (i < 0)
        return;
    // The previous bold step stays lit but loses bold; steps reached before it are left alone, so
    // every reached step stays lit.
    if (current_ >= 0)
        Style(current_, true, false);
    current_ = i;
    Style(i, true, true);
}

void FirmwareUploadWindow::SetProgress(qint64 value, qint64 maximum) {
    // The bar counts in ints; a file of more than 2 GiB is scaled down.
    int shift = 0;
    // Example: a maximum of 5368709120 bytes shifted by 1 is 2684354560, still above 2147483647,
    // and by 2 is 1342177280, so shift is 2 and a value of 4294967296 shows as 1073741824 of
    // 1342177280. The range is at least 1, so a zero maximum still gives an empty bar.
    while ((maximum >> shift) > std::numeric_limits<int>::max())
        ++shift;
    progress_->setRange(0, int(std::max<qint64>(maximum >> shift, 1)));
    progress_->setValue(int(std::clamp<qint64>(value >> shift, 0, maximum >> shift)));
}

bool FirmwareUploadWindow::StepLit(Step step) const {
    const QLabel* l = StepLabel(step);
    return l && l->isEnabled();
}

bool FirmwareUploadWindow::StepCurrent(Step step) const {
    const QLabel* l = StepLabel(step);
    return l && l->font().bold();
}

// Starting again restarts a countdown that is already running.
void FirmwareUploadWindow::CloseLater(int ms) {
    countdown_.start(ms);
}

void FirmwareUploadWindow::closeEvent(QCloseEvent* event) {
    // This also refuses a close from the countdown, and the single-shot timer does not try again.
    if (!closable_) {
        event->ignore();
        return;
    }
    // Stops a countdown still running when the user closes first.
    countdown_.stop();
    // The end steps start grey at the next upload; the others light again
    // as it goes.
    for (Step s : {Step::Ready, Step::Error, Step::InvalidFile})
        Style(Index(s), false, false);
    event->accept();
    // Emitted only for an accepted close.
    Q_EMIT Closed();
}

} // namespace lmt::server
