// lmtserver: the LMT9 communications server. With --headless the engine runs
// without windows and prints its monitor lines; otherwise the desktop windows
// observe the same engine.
#include "ClientHub.h"
#include "HeadlessConsole.h"
#include "Prompts.h"
#include "QtSerialLine.h"
#include "Server.h"
#include "ServerSettings.h"
#include "UploadCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#ifdef LMT_SERVER_HAS_UI
#include "ServerDesktop.h"
#endif

namespace {

struct Arguments {
    bool headless = false;
    QString firmwareFile;  // --upload-firmware
    int logLevel = 1;
    lmt::server::ServerOptions options;
};

// Parses without an application object: the desktop needs QApplication, the
// service QCoreApplication, and only the arguments tell which.
int Parse(int argc, char** argv, Arguments& args) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("LMT9 communications server"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run without windows; monitor lines on standard output."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Serial port to search (repeatable; replaces the system's list)."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption logLevel(QStringLiteral("log-level"),
                                      QStringLiteral("Monitor level shown: 0 faults and connections, 1 normal (default), 2 detailed."),
                                      QStringLiteral("0|1|2"), QStringLiteral("1"));
    const QCommandLineOption netPort(QStringLiteral("net-port"),
                                     QStringLiteral("TCP and UDP port (default 10001)."),
                                     QStringLiteral("N"), QStringLiteral("10001"));
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Folder of LMT9Server.ini and LMT9.SPF (default: the program's folder for the ini, the working folder for LMT9.SPF)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption uploadFirmware(
        QStringLiteral("upload-firmware"),
        QStringLiteral("Upload the Intel HEX file into the limiter on --port and exit (0: done, "
                       "1: failed); a percent line per 10 % on standard output."),
        QStringLiteral("FILE"));
    parser.addOptions({help, version, headless, port, logLevel, netPort, configDir, uploadFirmware});

    if (!parser.parse(list)) {
        std::fprintf(stderr, "lmtserver: %s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("lmtserver %s\n", LMT_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "lmtserver: unexpected argument '%s'\n",
                     qPrintable(parser.positionalArguments().first()));
        return 2;
    }
    bool ok = false;
    args.logLevel = parser.value(logLevel).toInt(&ok);
    if (!ok || args.logLevel < 0 || args.logLevel > 2) {
        std::fprintf(stderr, "lmtserver: --log-level takes 0, 1 or 2\n");
        return 2;
    }
    const int n = parser.value(netPort).toInt(&ok);
    if (!ok || n < 1 || n > 65535) {
        std::fprintf(stderr, "lmtserver: --net-port takes a port number 1-65535\n");
        return 2;
    }
    args.headless = parser.isSet(headless);
    args.firmwareFile = parser.value(uploadFirmware);
    if (parser.isSet(uploadFirmware) && parser.values(port).isEmpty()) {
        std::fprintf(stderr, "lmtserver: --upload-firmware needs --port DEVICE\n");
        return 2;
    }
    args.options.netPort = quint16(n);
    args.options.ports = parser.values(port);
    if (parser.isSet(configDir)) {
        args.options.configDir = parser.value(configDir);
        args.options.passwordFile = args.options.configDir + QStringLiteral("/LMT9.SPF");
    }
    return -1;
}

int RunHeadless(int argc, char** argv, Arguments& args) {
    QCoreApplication app(argc, argv);
    lmt::QtSerialLine line;
    lmt::ConsolePrompts prompts;
    lmt::server::Server server(args.options, line, prompts);
    lmt::server::HeadlessConsole console(server.Monitors(), args.logLevel);
    lmt::server::ShutdownSignals stopSignals;

    QObject::connect(&stopSignals, &lmt::server::ShutdownSignals::Requested, &server,
                     &lmt::server::Server::Shutdown);
    QObject::connect(&server, &lmt::server::Server::ShutdownComplete, &app, &QCoreApplication::quit);
    // The main window's status fields, for the operator, on standard error.
    QObject::connect(&server.Engine(), &lmt::server::SerialEngine::StatusChanged, &app,
                     [](const QString& text) { std::fprintf(stderr, "lmtserver: %s\n", qPrintable(text)); });
    QObject::connect(&server.Clients(), &lmt::server::ClientHub::ClientsChanged, &app, [](int count) {
        std::fprintf(stderr, "lmtserver: Connected clients: %d\n", count);
    });

    if (!server.Start())
        return 2;
    QStringList bound;
    for (const QHostAddress& a : server.Clients().Bindings())
        bound << a.toString();
    std::fprintf(stderr, "lmtserver: Server status: %s (%s port %u)\n", qPrintable(server.ServerStatus()),
                 qPrintable(bound.join(QStringLiteral(", "))), unsigned(args.options.netPort));
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    const int rc = Parse(argc, argv, args);
    if (rc >= 0)
        return rc;
    if (!args.firmwareFile.isEmpty()) {
        QCoreApplication app(argc, argv);
        return lmt::server::RunUploadCommand(args.firmwareFile, args.options.ports);
    }
    if (args.headless)
        return RunHeadless(argc, argv, args);
#ifdef LMT_SERVER_HAS_UI
    return lmt::server::RunDesktop(argc, argv, args.options, args.logLevel);
#else
    std::fprintf(stderr,
                 "lmtserver: the desktop window is not built yet; run it as a service with "
                 "lmtserver --headless\n");
    return 2;
#endif
}
