// lmtclient: the installer's desktop client of the LMT9 communications server.
#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>

#include <Clock.h>
#include <CommandLine.h>
#include <Language.h>
#include <MessageBoxPrompts.h>
#include <ProgramIcon.h>
#include <UnreadableSettings.h>

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv) {
    // Parsed before QApplication exists: --help and --version need no display.
    lmt::CommandLine line(
        QStringLiteral("lmtclient"),
        QStringLiteral("The installer's desktop client of the LMT9 communications server."));
    line.AddConfigDir(QStringLiteral("LMT9.ini"));
    line.AddNetPort();
    if (const auto rc = line.Parse(argc, argv))
        return *rc;
    const QString configDir = line.ConfigDir();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUMOR LMT9 Client"));
    QApplication::setApplicationVersion(QStringLiteral(LMT_VERSION));
    // The menu's icon on every window; the desktop file ties the task bar's entry to the menu's.
    QApplication::setWindowIcon(lmt::ProgramIcon(QStringLiteral("lmtclient")));
    QGuiApplication::setDesktopFileName(QStringLiteral("lmtclient"));
    QDir().mkpath(configDir);

    using namespace lmt::client;
    lmt::ProgramLanguage language;
    lmt::MessageBoxPrompts prompts;
    ClientSettings settings(QDir(configDir).filePath(QStringLiteral("LMT9.ini")));
    ClientCore::Options options;
    options.netPort = line.NetPort();
    ClientCore core(language, prompts, options);
    MainWindow main(MainWindow::Services{.core = core,
                                         .prompts = prompts,
                                         .clock = lmt::SystemClock::Instance(),
                                         .settings = settings});
    prompts.SetParent(&main);
    main.show();
    QTimer::singleShot(0, &main, [&] {
        lmt::ReportUnreadableSettings(settings.Path(), language.Index(), &prompts);
    });
    return app.exec();
}
