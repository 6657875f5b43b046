/*
 * Builds and runs the desktop server: the application, plus a serial line and message-box prompts
 * handed to the server. The windows are then wired to quit the application and to shut down on a
 * stop request.
 */
#include "ServerDesktop.h"

#include "MessageBoxPrompts.h"
#include "QtSerialLine.h"
#include <core/HeadlessConsole.h>
#include <ui/AppIcons.h>
#include <ui/MainWindow.h>
#include <ui/ServerWindows.h>

#include <QApplication>
#include <QSystemTrayIcon>

namespace lmt::server {

int RunDesktop(int argc, char** argv, const ServerOptions& options, int logLevel) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUMOR LMT9 Server"));
    QApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("lmtserver"));
    // The program ends when the server has said goodbye, not when its last
    // window hides (the tray hides them all).
    QApplication::setQuitOnLastWindowClosed(false);

    QtSerialLine line;
    MessageBoxPrompts prompts;
    Server server(options, line, prompts);

    DesktopOptions desktop;
    desktop.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    desktop.monitorLevel = logLevel;
    ServerWindows windows(server, prompts, desktop);
    // Prompt boxes are parented to the main window from here on.
    prompts.SetParent(&windows.Main());
    QObject::connect(&windows, &ServerWindows::Quit, &app, &QCoreApplication::quit);
    ShutdownSignals stopSignals;
    QObject::connect(&stopSignals, &ShutdownSignals::Requested, &windows, &ServerWindows::Shutdown);

    // A failed start ends with exit code 2 before any window is shown or the event loop runs.
    if (!server.Start())
        return 2;
    windows.ShowAtStart();
    return app.exec();
}

} // namespace lmt::server
