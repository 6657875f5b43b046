/*
 * Builds a "please wait" window with a title but no other title-bar buttons; its large bold
 * working label blinks by toggling its visibility every 400 ms. The timer runs only while the
 * window is shown.
 */
#include <features/BusyWindow.h>

#include <features/WindowTexts.h>

#include <QLabel>
#include <QVBoxLayout>

namespace lmt::client {

BusyWindow::BusyWindow(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("Tworking"),
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    workLabel_ = new QLabel(this);
    workLabel_->setObjectName(QStringLiteral("Worklabel"));
    workLabel_->setAlignment(Qt::AlignCenter);
    QFont font = workLabel_->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    workLabel_->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(workLabel_);
    setMinimumSize(240, 90);
    Caption(this, txt::PleaseWait);
    Caption(workLabel_, txt::WorkingLabel);

    blink_.setInterval(400);
    connect(&blink_, &QTimer::timeout, this,
            [this] { workLabel_->setVisible(!workLabel_->isVisible()); });
}

void BusyWindow::showEvent(QShowEvent* event) {
    // Made visible again on each show, so the blinking always starts from a visible label.
    workLabel_->setVisible(true);
    blink_.start();
    FeatureWindow::showEvent(event);
}

void BusyWindow::hideEvent(QHideEvent* event) {
    // Stops the blinking while hidden, so the timer does not run for an unseen window.
    blink_.stop();
    FeatureWindow::hideEvent(event);
}

} // namespace lmt::client
