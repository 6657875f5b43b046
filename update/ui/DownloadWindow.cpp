/*
 * Shows one download's status, a progress bar and the transfer speed. The owner calls Connected
 * when the transfer starts, then SetProgress as bytes arrive, then Finished when it ends.
 * SetProgress only stores the byte count and moves the bar. The speed label changes only when the
 * xferSpeed_ timer fires: it hands the last stored count to samples_ and shows the rate that comes
 * back. Showing the window resets the bar, the count, the speed text and the Cancel button, so a
 * reused window starts clean.
 */
#include "DownloadWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::update {

DownloadWindow::DownloadWindow(Kind kind, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TDownloadWindow"));
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusLabel"));
    status_->setTextFormat(Qt::PlainText);
    // The bold font is built for both kinds, but only the server kind applies it.
    QFont bold = status_->font();
    bold.setBold(true);
    layout->addWidget(status_);
    if (kind == Kind::Server) {
        status_->setFont(bold);
        auto* label = new QLabel(QStringLiteral("Progress"), this);
        label->setObjectName(QStringLiteral("ProgressLabel"));
        label->setFont(bold);
        layout->addWidget(label);
        setWindowTitle(QStringLiteral("Download status"));
    } else {
        // No language table has a caption for the client's window; the
        // program's name says whose download it is.
        setWindowTitle(QStringLiteral("LMT9 client"));
    }
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);
    speed_ = new QLabel(this);
    speed_->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(speed_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CancelButn"));
    // The button is disabled before the signal goes out, so CancelClicked fires at most once per
    // showing; showEvent enables it again.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancel_->setEnabled(false); // once is enough; the download ends soon
        Q_EMIT CancelClicked();
    });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel_);
    layout->addLayout(row);
    xferSpeed_.setObjectName(QStringLiteral("XferSpeed"));
    // The timer's period comes from TransferSpeed::TickMs, so samples_ is ticked at the spacing
    // that class names.
    xferSpeed_.setInterval(TransferSpeed::TickMs);
    connect(&xferSpeed_, &QTimer::timeout, this, &DownloadWindow::XferSpeedTimer);
    setMinimumWidth(360);
}

void DownloadWindow::showEvent(QShowEvent* event) {
    speed_->clear();
    progress_->setValue(0);
    received_ = 0;
    cancel_->setEnabled(true);
    QWidget::showEvent(event);
}

void DownloadWindow::SetStatus(const QString& text) {
    status_->setText(text);
}

QString DownloadWindow::Status() const {
    return status_->text();
}

void DownloadWindow::Connected() {
    samples_.Reset();
    xferSpeed_.start();
}

void DownloadWindow::SetProgress(qint64 received, qint64 total) {
    received_ = received;
    // The bar counts in kilobytes so that files past 2 GB still fit an int.
    if (total > 0)
        progress_->setMaximum(int(qMax<qint64>(1, total / 1024)));
    // Clipping keeps the value within range, e.g. 1536 bytes received of a 512-byte total gives
    // min(1, 1) = 1.
    progress_->setValue(int(qMin<qint64>(received / 1024, progress_->maximum())));
}

void DownloadWindow::Finished() {
    xferSpeed_.stop();
    samples_.Reset();
}

void DownloadWindow::XferSpeedTimer() {
    // Receives the cumulative byte count, not a delta; the timer runs only between Connected and
    // Finished.
    samples_.Tick(received_);
    speed_->setText(update::SpeedText(samples_.BytesPerSecond()));
}

void DownloadWindow::SetCancelText(const QString& text) {
    cancel_->setText(text);
}

QString DownloadWindow::SpeedText() const {
    return speed_->text();
}

} // namespace lmt::update
