#include <ui/ToolWindow.h>

#include <QCloseEvent>

namespace lmt::config {

ToolWindow::ToolWindow(QWidget* mainWindow, Qt::WindowFlags extra)
    : QWidget(mainWindow, Qt::Tool | extra) {}

void ToolWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    Q_EMIT Closed();
}

} // namespace lmt::config
