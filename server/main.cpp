// lmtserver: the LMT9 communications server. With --headless the engine runs
// without windows and prints its monitor lines; otherwise the desktop windows
// observe the same engine.
#include "AuditCommand.h"
#include "CommandLine.h"
#include "Prompts.h"
#include "QtSerialLine.h"
#include "UploadCommand.h"
#include <core/ClientHub.h>
#include <core/HeadlessConsole.h>
#include <core/LineOutput.h>
#include <core/Server.h>
#include <core/ServerSettings.h>
#include <core/audit/AuditTrail.h>
#include <core/telemetry/Telemetry.h>

#include <ui/ServerDesktop.h>

#include <QCoreApplication>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// Filled by Parse. main picks one run from these fields: an audit command, a firmware upload, the
// headless service or the desktop. logLevel matches the --log-level default of 1.
struct Arguments {
    bool headless = false;
    QString firmwareFile; // --upload-firmware
    bool verifyAudit = false;
    bool auditReport = false;
    QStringList words; // the files of --verify-audit, FROM and TO of --audit-report
    int logLevel = 1;
    lmt::server::ServerOptions options;
};

// Parses without an application object: the desktop needs QApplication, the
// service QCoreApplication, and only the arguments tell which.
std::optional<int> Parse(int argc, char** argv, Arguments& args) {
    lmt::CommandLine line(QStringLiteral("lmtserver"),
                          QStringLiteral("LMT9 communications server"));
    line.AddFlag(QStringLiteral("headless"),
                 QStringLiteral("Run without windows; monitor lines on standard output."));
    line.AddValue(
        QStringLiteral("port"), QStringLiteral("DEVICE"),
        QStringLiteral("Serial port to search (repeatable; replaces the system's list)."));
    line.AddNumber(
        QStringLiteral("log-level"), QStringLiteral("0|1|2"),
        QStringLiteral(
            "Monitor level shown: 0 faults and connections, 1 normal (default), 2 detailed."),
        0, 2, 1);
    line.AddNetPort();
    line.AddConfigDir(QStringLiteral("LMT9Server.ini and LMT9.SPF"));
    line.AddValue(QStringLiteral("upload-firmware"), QStringLiteral("FILE"),
                  QStringLiteral("Upload the Intel HEX file into the limiter on --port and exit "
                                 "(0: done, 1: failed); a percent line per 10 % on standard "
                                 "output."));
    line.AddFlag(QStringLiteral("verify-audit"),
                 QStringLiteral("Check the chain of the audit log (the files given, else "
                                "LMT9Audit.log.9 .. LMT9Audit.log of the config folder) and exit "
                                "(0: intact, 1: the first record that does not match is named)."));
    line.AddFlag(QStringLiteral("audit-report"),
                 QStringLiteral("Print the changes from FROM to TO (2024-05-04, "
                                "2024-05-04T22:00, local time) as a table and exit."));
    line.AddPositional(QStringLiteral("FILE|FROM TO"),
                       QStringLiteral("Audit log files (--verify-audit), or the period "
                                      "(--audit-report)."),
                       QStringLiteral("[FILE...|FROM TO]"));
    // A value from line.Parse ends the run with that exit code; nullopt means go on to the checks
    // below.
    if (const auto rc = line.Parse(argc, argv))
        return rc;
    args.verifyAudit = line.IsSet(QStringLiteral("verify-audit"));
    args.auditReport = line.IsSet(QStringLiteral("audit-report"));
    args.words = line.Positional();
    // Only the two audit commands take positional words, and they exclude each other, so words
    // given to any other run are a usage error.
    if (args.verifyAudit && args.auditReport)
        return line.UsageError(
            QStringLiteral("--verify-audit and --audit-report are two commands"));
    // FROM and TO are words 0 and 1, which main passes to RunAuditReport.
    if (args.auditReport && args.words.size() != 2)
        return line.UsageError(QStringLiteral("--audit-report needs FROM and TO"));
    if (!args.verifyAudit && !args.auditReport && !args.words.isEmpty())
        return line.UsageError(QStringLiteral("unexpected argument '%1'").arg(args.words.first()));
    args.firmwareFile = line.Value(QStringLiteral("upload-firmware"));
    // The upload gets its device from the --port list, so at least one port must be given.
    if (line.IsSet(QStringLiteral("upload-firmware")) &&
        line.Values(QStringLiteral("port")).isEmpty())
        return line.UsageError(QStringLiteral("--upload-firmware needs --port DEVICE"));
    args.headless = line.IsSet(QStringLiteral("headless"));
    args.logLevel = int(line.Number(QStringLiteral("log-level")));
    args.options.netPort = line.NetPort();
    args.options.ports = line.Values(QStringLiteral("port"));
    args.options.configDir = line.ConfigDir();
    // The password store lives in the working folder only while the ini file
    // is beside the program; a chosen or per-user folder holds both.
    if (line.ConfigDirGiven() || args.options.configDir != lmt::ProgramDir())
        args.options.passwordFile = args.options.configDir + QStringLiteral("/LMT9.SPF");
    return std::nullopt;
}

// Standard error for the status lines and Qt's own messages; like standard
// output it never holds up the event loop.
lmt::server::LineOutput* errorOutput = nullptr;

// Writes through errorOutput only while one is set and the call is on the application's thread.
// Messages from other threads, before the application exists or after Restore go straight to
// stderr, so the shared LineOutput is used only from the main thread.
void MessageToErrorOutput(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (errorOutput && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        errorOutput->WriteLine(text.toLocal8Bit());
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Precondition: errorOutput is set. This holds only inside RunHeadless, where the connections that
// call this exist.
void ToErrorOutput(const QString& text) {
    errorOutput->WriteLine(QByteArrayLiteral("lmtserver: ") + text.toLocal8Bit());
}

int RunHeadless(int argc, char** argv, Arguments& args) {
    // A reader of standard output that goes away must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    lmt::server::LineOutput out(STDOUT_FILENO, lmt::server::LineOutput::DefaultBacklog,
                                &lmt::server::HeadlessConsole::DroppedNote);
    lmt::server::LineOutput err(STDERR_FILENO);
    errorOutput = &err;
    qInstallMessageHandler(MessageToErrorOutput);
    // Declared after err and before the server objects, so it is destroyed after them: the
    // server's last messages still reach err, and the handler is removed before err goes away.
    struct Restore {
        ~Restore() {
            qInstallMessageHandler(nullptr);
            errorOutput = nullptr;
        }
    } restore;
    lmt::QtSerialLine line;
    lmt::ConsolePrompts prompts;
    lmt::server::Server server(args.options, line, prompts);
    lmt::server::HeadlessConsole console(server.Monitors(), args.logLevel, out);
    lmt::server::ShutdownSignals stopSignals;

    // Shutdown has two steps: a signal asks the server to stop, and the event loop ends only when
    // the server reports ShutdownComplete.
    QObject::connect(&stopSignals, &lmt::server::ShutdownSignals::Requested, &server,
                     &lmt::server::Server::Shutdown);
    QObject::connect(&server, &lmt::server::Server::ShutdownComplete, &app,
                     &QCoreApplication::quit);
    // The main window's status fields, for the operator, on standard error.
    QObject::connect(&server.Engine(), &lmt::server::SerialEngine::StatusChanged, &app,
                     [](const QString& text) { ToErrorOutput(text); });
    QObject::connect(
        &server.Clients(), &lmt::server::ClientHub::ClientsChanged, &app,
        [](int count) { ToErrorOutput(QStringLiteral("Connected clients: %1").arg(count)); });
    QObject::connect(&server.Audit(), &lmt::server::AuditTrail::ProblemChanged, &app,
                     [&server](const QString&) {
                         ToErrorOutput(QStringLiteral("Audit: ") + server.Audit().StatusText());
                     });

    // Exit code 2 when the server cannot start, apart from the 0 and 1 of the one-shot commands.
    if (!server.Start())
        return 2;
    QStringList bound;
    for (const QHostAddress& a : server.Clients().Bindings())
        bound << a.toString();
    if (server.OfflineReason().isEmpty())
        ToErrorOutput(QStringLiteral("Server status: %1 (%2 port %3)")
                          .arg(server.ServerStatus(), bound.join(QStringLiteral(", ")))
                          .arg(args.options.netPort));
    else
        ToErrorOutput(QStringLiteral("Server status: %1: %2")
                          .arg(server.ServerStatus(), server.OfflineReason()));
    // Audit and telemetry states are printed once at start; later changes come through the
    // connected signals.
    ToErrorOutput(QStringLiteral("Audit: ") + server.Audit().StatusText());
    // MQTT, the page and the metrics, as the desktop's network monitor shows them.
    lmt::server::Telemetry& telemetry = server.TelemetryService();
    ToErrorOutput(telemetry.StatusText());
    QObject::connect(&telemetry, &lmt::server::Telemetry::StatusChanged, &app,
                     [](const QString& text) { ToErrorOutput(text); });
    // Returns once ShutdownComplete has quit the application.
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (const auto rc = Parse(argc, argv, args))
        return *rc;
    // The one-shot commands come first and need no windows, so each one creates only a
    // QCoreApplication and returns its own exit code.
    if (args.verifyAudit || args.auditReport) {
        QCoreApplication app(argc, argv);
        return args.verifyAudit
                   ? lmt::server::RunVerifyAudit(args.words, args.options.configDir)
                   : lmt::server::RunAuditReport(args.words.value(0), args.words.value(1),
                                                 args.options.configDir);
    }
    if (!args.firmwareFile.isEmpty()) {
        QCoreApplication app(argc, argv);
        return lmt::server::RunUploadCommand(args.firmwareFile, args.options.ports,
                                             args.options.configDir);
    }
    // The desktop is the default when no other command or flag picked a run.
    if (args.headless)
        return RunHeadless(argc, argv, args);
    return lmt::server::RunDesktop(argc, argv, args.options, args.logLevel);
}
