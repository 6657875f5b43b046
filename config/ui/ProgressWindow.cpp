#include <ui/ProgressWindow.h>

#include <core/Texts.h>

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace lmt::config {

ProgressWindow::ProgressWindow(const ProgramLanguage& language, QWidget* mainWindow)
    // A tool window without title-bar buttons.
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      language_(language) {
    setObjectName(QStringLiteral("TProg"));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QStringLiteral("0%"), this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setTextVisible(false);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    setFixedSize(320, 76);
    Retranslate();
}

void ProgressWindow::Retranslate() {
    setWindowTitle(language_.Text(txt::ProgressCaption));
}

void ProgressWindow::Start(int maximum) {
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
    const long percent = std::lround(100.0 * position_ / maximum_);
    label_->setText(QString::number(percent) + QLatin1Char('%'));
}

} // namespace lmt::config
