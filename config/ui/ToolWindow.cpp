#include <ui/ToolWindow.h>

#include <core/Texts.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace lmt::config {

ToolWindow::ToolWindow(QWidget* mainWindow, Qt::WindowFlags extra)
    : QWidget(mainWindow, Qt::Tool | extra) {}

void ToolWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    Q_EMIT Closed();
}

QHBoxLayout* ToolWindow::FinishButtons(bool write) {
    auto* row = new QHBoxLayout;
    // Its own spacing: inside a grid with two spacings it would get none.
    row->setSpacing(6);
    row->addStretch(1);
    if (write) {
        write_ = new QPushButton(this);
        write_->setObjectName(QStringLiteral("WriteButton"));
        row->addWidget(write_);
        // Through close(), so the window's closing steps run as for the close box.
        connect(write_, &QPushButton::clicked, this, [this] {
            if (close())
                Q_EMIT WriteRequested();
        });
    }
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("CloseButton"));
    row->addWidget(close_);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    return row;
}

void ToolWindow::RetranslateFinishButtons(const ProgramLanguage& language) {
    if (write_)
        write_->setText(language.Text(txt::WriteToLmt));
    if (close_)
        close_->setText(language.Text(txt::CloseWindow));
}

} // namespace lmt::config
