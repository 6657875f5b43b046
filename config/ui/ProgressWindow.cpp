/*
 * Shows a transfer's progress in a small fixed-width tool window. The caller sets the task and
 * step texts, calls Start with the number of steps, then calls Advance once per step. Each call
 * redraws the bar and the rounded percentage from position_ and maximum_. Only the title follows
 * the language; the task and step texts come from the caller already translated.
 */
#include <ui/ProgressWindow.h>

#include <core/Texts.h>

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>

#include <cmath>

namespace lmt::config {

namespace {
constexpr int FormWidth = 420; // the longest step in either language on one line
}

ProgressWindow::ProgressWindow(const ProgramLanguage& language, QWidget* mainWindow)
    // A tool window without title-bar buttons.
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      language_(language) {
    setObjectName(QStringLiteral("TProg"));
    task_ = new QLabel(this);
    task_->setObjectName(QStringLiteral("TaskLabel"));
    QFont bold = task_->font();
    bold.setBold(true);
    task_->setFont(bold);
    step_ = new QLabel(this);
    step_->setObjectName(QStringLiteral("StepLabel"));
    label_ = new QLabel(QStringLiteral("0%"), this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the longest percentage, so the label does not resize as the number grows.
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setTextVisible(false);
    auto* layout = new QGridLayout(this);
    layout->addWidget(task_, 0, 0, 1, 2);
    layout->addWidget(step_, 1, 0);
    layout->addWidget(label_, 1, 1);
    layout->addWidget(bar_, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    // The width is fixed so the room SetTask computes for eliding matches the real label; the
    // height follows the three rows.
    setFixedSize(FormWidth, layout->sizeHint().height());
    Retranslate();
}

void ProgressWindow::Retranslate() {
    setWindowTitle(language_.Text(txt::ProgressCaption));
}

void ProgressWindow::SetTask(const QString& task) {
    // A long device path is shortened in its middle; the whole text is the tip.
    const int room =
        FormWidth - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    task_->setText(task_->fontMetrics().elidedText(task, Qt::ElideMiddle, room));
    task_->setToolTip(task);
}

void ProgressWindow::SetStep(const QString& step) {
    step_->setText(step);
}

void ProgressWindow::Start(int maximum) {
    // At least 1, so the percentage never divides by zero; Start(0) shows an empty bar at 0%, and
    // one Advance makes it 100%.
    maximum_ = std::max(1, maximum);
    position_ = 0;
    bar_->setRange(0, maximum_);
    ShowPosition();
    show();
    raise();
}

void ProgressWindow::Advance() {
    position_ = std::min(position_ + 1, maximum_);
    ShowPosition();
}

void ProgressWindow::ShowPosition() {
    bar_->setValue(position_);
    // Rounded to nearest: 3 of 8 steps is 37.5, shown as 38%.
    const long percent = std::lround(100.0 * position_ / maximum_);
    label_->setText(QString::number(percent) + QLatin1Char('%'));
}

} // namespace lmt::config
