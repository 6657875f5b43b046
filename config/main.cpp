// lmtconfig: configures an LMT6RX/LMT7RX limiter over its 300-baud serial line.
// With --download or --upload it runs one transfer without windows.
#include <core/BatchMode.h>
#include <core/Settings.h>
#include <ui/MainWindow.h>

#include <Clock.h>
#include <CommandLine.h>
#include <MessageBoxPrompts.h>
#include <ProgramIcon.h>
#include <QtSerialLine.h>
#include <UnreadableSettings.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <memory>

// Parses the command line first, then picks a mode. With --download or --upload it runs one batch
// transfer on a QCoreApplication and returns that transfer's exit code; otherwise it builds the
// main window and enters the event loop.
int main(int argc, char** argv) {
    const QString version = QStringLiteral("4.0.4 (LMT suite " LMT_VERSION ")");
    lmt::CommandLine command(
        QStringLiteral("lmtconfig"),
        QStringLiteral("Configuration tool for the LMT6RX/LMT7RX limiters.\n"
                       "Without --download or --upload it opens its window.\n"
                       "Batch mode: lmtconfig --port DEVICE --download FILE\n"
                       "            lmtconfig --port DEVICE --upload FILE [--operator NAME]\n"
                       "exits 0 on success, or 1 with the failure on standard error."),
        version);
    command.AddConfigDir(QStringLiteral("LMT67.ini"));
    command.AddValue(QStringLiteral("port"), QStringLiteral("DEVICE"),
                     QStringLiteral("Serial device. Batch mode: the limiter's port. Window: "
                                    "offered first in the port window (repeatable)."));
    command.AddValue(QStringLiteral("download"), QStringLiteral("FILE"),
                     QStringLiteral("Read the limiter's settings into FILE."));
    command.AddValue(QStringLiteral("upload"), QStringLiteral("FILE"),
                     QStringLiteral("Write FILE to the limiter and set its clock."));
    command.AddValue(
        QStringLiteral("operator"), QStringLiteral("NAME"),
        QStringLiteral("Name the limiter keeps as last updated by (default: OperatorName "
                       "of LMT67.ini)."));
    // A value here means parsing has already decided how the program ends, and main returns that
    // code before any application object exists.
    if (const auto rc = command.Parse(argc, argv))
        return *rc;
    const bool batch =
        command.IsSet(QStringLiteral("download")) || command.IsSet(QStringLiteral("upload"));

    // The batch mode needs no display; only the windows make a QApplication.
    std::unique_ptr<QCoreApplication> app;
    if (batch)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmtconfig"));
    QCoreApplication::setApplicationVersion(version);

    const QString dir = command.ConfigDir();
    // One serial line serves both modes and lives until main returns.
    lmt::QtSerialLine line;

    if (batch) {
        lmt::config::BatchOptions o;
        o.ConfigDir = dir;
        o.Port = command.Value(QStringLiteral("port"));
        o.DownloadFile = command.Value(QStringLiteral("download"));
        o.UploadFile = command.Value(QStringLiteral("upload"));
        // HasOperator tells the batch run whether --operator was given at all, besides the name it
        // carried.
        o.HasOperator = command.IsSet(QStringLiteral("operator"));
        o.OperatorName = command.Value(QStringLiteral("operator"));
        // No prompts object is passed, as the batch mode opens no windows, and the report's
        // language is English.
        lmt::ReportUnreadableSettings(lmt::config::Settings::PathIn(dir), lmt::English, nullptr);
        return lmt::config::RunBatch(o, line, lmt::SystemClock::Instance());
    }

    // The menu's icon on every window; the desktop file ties the task bar's entry to the menu's.
    QApplication::setWindowIcon(lmt::ProgramIcon(QStringLiteral("lmtconfig")));
    QGuiApplication::setDesktopFileName(QStringLiteral("lmtconfig"));
    lmt::MessageBoxPrompts prompts;
    const QStringList extraPorts = command.Values(QStringLiteral("port"));
    lmt::config::MainWindowDeps deps;
    deps.SettingsPath = lmt::config::Settings::PathIn(dir);
    deps.Line = &line;
    deps.Messages = &prompts;
    deps.Time = &lmt::SystemClock::Instance();
    // Ports named with --port come first, in their order, then each enumerated port not already
    // listed. With --port ttyUSB1 while ttyS0 and ttyUSB1 are present, the list is ttyUSB1, ttyS0.
    // The list is rebuilt on every call.
    deps.Ports = [extraPorts] {
        QStringList ports = extraPorts;
        for (const QString& name : lmt::EnumerateSerialPorts())
            if (!ports.contains(name))
                ports << name;
        return ports;
    };
    deps.Locale = QLocale::system();
    lmt::config::MainWindow window(deps);
    // The prompts get the window as parent only once it exists.
    prompts.SetParent(&window);
    window.show();
    // A zero-delay shot runs the settings report once the event loop starts, after the window is
    // shown, in the window's current language; the references it captures stay valid until exec
    // returns.
    QTimer::singleShot(0, &window, [&] {
        lmt::ReportUnreadableSettings(deps.SettingsPath, window.Language().Index(), &prompts);
    });
    return app->exec();
}
