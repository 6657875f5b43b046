// lmtconfig: configures an LMT6RX/LMT7RX limiter over its 300-baud serial line.
// With --download or --upload it runs one transfer without windows.
#include <core/BatchMode.h>
#include <core/Settings.h>
#include <ui/MainWindow.h>

#include <Clock.h>
#include <MessageBoxPrompts.h>
#include <QtSerialLine.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstring>
#include <memory>

namespace {

bool WantsBatch(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* opt : {"--download", "--upload", "--help", "-h", "--version", "-v"})
            if (!std::strcmp(argv[i], opt) || !std::strncmp(argv[i], "--download=", 11) ||
                !std::strncmp(argv[i], "--upload=", 9))
                return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The batch mode needs no display; only the windows make a QApplication.
    std::unique_ptr<QCoreApplication> app;
    if (WantsBatch(argc, argv))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmtconfig"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.4 (LMT suite " LMT_VERSION ")"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configuration tool for the LMT6RX/LMT7RX limiters.\n"
        "Without --download or --upload it opens its window.\n"
        "Batch mode: lmtconfig --port DEVICE --download FILE\n"
        "            lmtconfig --port DEVICE --upload FILE [--operator NAME]\n"
        "exits 0 on success, or 1 with the failure on standard error."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Folder of LMT67.ini (default: the program's folder)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Serial device. Batch mode: the limiter's port. Window: "
                                                 "offered first in the port window (repeatable)."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption download(QStringLiteral("download"),
                                      QStringLiteral("Read the limiter's settings into FILE."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption upload(QStringLiteral("upload"),
                                    QStringLiteral("Write FILE to the limiter and set its clock."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption operatorName(
        QStringLiteral("operator"),
        QStringLiteral("Name the limiter keeps as last updated by (default: OperatorName of LMT67.ini)."),
        QStringLiteral("NAME"));
    parser.addOptions({configDir, port, download, upload, operatorName});
    parser.process(*app);

    const QString dir = parser.isSet(configDir) ? parser.value(configDir)
                                                : QCoreApplication::applicationDirPath();
    lmt::QtSerialLine line;

    if (parser.isSet(download) || parser.isSet(upload)) {
        lmt::config::BatchOptions o;
        o.ConfigDir = dir;
        o.Port = parser.value(port);
        o.DownloadFile = parser.value(download);
        o.UploadFile = parser.value(upload);
        o.HasOperator = parser.isSet(operatorName);
        o.OperatorName = parser.value(operatorName);
        return lmt::config::RunBatch(o, line, lmt::SystemClock::Instance());
    }

    lmt::MessageBoxPrompts prompts;
    const QStringList extraPorts = parser.values(port);
    lmt::config::MainWindowDeps deps;
    deps.SettingsPath = lmt::config::Settings::PathIn(dir);
    deps.Line = &line;
    deps.Messages = &prompts;
    deps.Time = &lmt::SystemClock::Instance();
    deps.Ports = [extraPorts] {
        QStringList ports = extraPorts;
        for (const QString& name : lmt::EnumerateSerialPorts())
            if (!ports.contains(name))
                ports << name;
        return ports;
    };
    deps.Locale = QLocale::system();
    lmt::config::MainWindow window(deps);
    prompts.SetParent(&window);
    window.show();
    return app->exec();
}
