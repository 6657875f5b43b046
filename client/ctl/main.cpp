// lmtctl: the client core without windows, for scripts, backups and checks.
#include <ctl/CtlPrompts.h>
#include <ctl/CtlRunner.h>
#include <ctl/CtlSettingsCommands.h>

#include <core/Report.h>

#include <CommandLine.h>
#include <Language.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <memory>

namespace {

// Appended to the help text through SetTrailer, after the options.
const char* const Commands =
    "Commands:\n"
    "  status                    the limiter's status text and live levels\n"
    "  info                      firmware, serial number, time used, power cycles,\n"
    "                            graduation date\n"
    "  read AREA ADDR COUNT      bytes as hex, one line (AREA 0 internal EEPROM,\n"
    "                            1 external EEPROM, 2 clock NVRAM)\n"
    "  write AREA ADDR BYTE...   store bytes and read them back\n"
    "  save-settings FILE        the limiter's settings, time slots, daylight-saving\n"
    "                            table and graduation date into a settings file\n"
    "  load-settings FILE [--activate]\n"
    "                            write a settings file into the limiter, read it back,\n"
    "                            record it in the upload history (installer from\n"
    "                            LMT9.ini in --config-dir); --activate: take it over\n"
    "  show-settings FILE        a settings file in words\n"
    "  diff-settings FILE1 FILE2 the values that differ between two settings files\n"
    "  clock                     the limiter's clock, its summer time and its offset\n"
    "                            from this computer's clock\n"
    "  set-clock                 set the limiter's clock to this computer's (on\n"
    "                            standard time), record it in the upload history\n"
    "                            (installer from LMT9.ini in --config-dir)\n"
    "  history                   the five entries of the upload history\n"
    "  owner                     the owner information\n"
    "  days                      the logged days, oldest first: date, events, samples\n"
    "  events DATE               the event list of a day (DATE as YYYY-MM-DD)\n"
    "  samples DATE [--csv]      the samples of a day in the export format, or as CSV\n"
    "                            (minute,time,average_dba,peak_dba,limit_dba)\n"
    "  report FROM TO --out DIR [--pdf] [--csv] [--name NAME]\n"
    "                            the evidence report of the logged days FROM to TO\n"
    "                            (YYYY-MM-DD): NAME.pdf, NAME-minutes.csv,\n"
    "                            NAME-laeq15.csv (both kinds unless one is chosen) and\n"
    "                            SHA256SUMS in DIR; NAME is lmt9-SERIAL-FROM-TO unless\n"
    "                            given; progress on standard error, the files written\n"
    "                            on standard output\n"
    "Numbers are decimal, or hexadecimal as 0x1F or $1F.\n"
    "The password: --password shows in the process list; --password-file FILE\n"
    "(its first line) or the environment variable LMTCTL_PASSWORD do not.\n"
    "Exit status: 0 done, 1 failed (one line on standard error), 2 usage.\n";

} // namespace

// Parses the options, works out the password, parses and checks the command, builds the
// application object, then runs CtlRunner on a ClientCore inside the event loop until Finished
// exits with the runner's code.
int main(int argc, char** argv) {
    using namespace lmt::client;
    lmt::CommandLine line(
        QStringLiteral("lmtctl"),
        QStringLiteral("The LMT9 client core on the command line: asks an lmtserver "
                       "for the limiter's status, information and memory."));
    line.AddValue(QStringLiteral("host"), QStringLiteral("HOST"),
                  QStringLiteral("The lmtserver to use."));
    line.AddNetPort();
    line.AddValue(QStringLiteral("password"), QStringLiteral("P"),
                  QStringLiteral("The password a remote server asks for (others on this "
                                 "computer can see it; see below)."));
    line.AddValue(QStringLiteral("password-file"), QStringLiteral("FILE"),
                  QStringLiteral("Read the password from the first line of FILE."));
    line.AddNumber(QStringLiteral("timeout"), QStringLiteral("MS"),
                   QStringLiteral("Longest wait for each step (default 5000)."), 1, 600000, 5000);
    line.AddConfigDir(
        QStringLiteral("LMT9.ini (the installer identity of load-settings and set-clock)"));
    line.AddFlag(QStringLiteral("activate"),
                 QStringLiteral("load-settings: make the limiter take the new settings over."));
    line.AddFlag(QStringLiteral("csv"),
                 QStringLiteral("samples: comma-separated values; report: the CSV files."));
    line.AddFlag(QStringLiteral("pdf"), QStringLiteral("report: the PDF."));
    line.AddValue(QStringLiteral("out"), QStringLiteral("DIR"),
                  QStringLiteral("report: the folder of the files (made when missing)."));
    line.AddValue(QStringLiteral("name"), QStringLiteral("NAME"),
                  QStringLiteral("report: the files' name (default lmt9-SERIAL-FROM-TO)."));
    line.AddPositional(QStringLiteral("COMMAND"), QStringLiteral("What to do (below)."),
                       QStringLiteral("COMMAND [ARGUMENT...]"));
    line.SetTrailer(QString::fromLatin1(Commands));
    // A value from Parse means the program ends now (for help or bad options) and becomes main's
    // return; nullopt goes on.
    if (const auto rc = line.Parse(argc, argv))
        return *rc;

    ctl::Options options;
    options.host = line.Value(QStringLiteral("host"));
    options.netPort = line.NetPort();
    options.password = line.Value(QStringLiteral("password"));
    const QString passwordFile = line.Value(QStringLiteral("password-file"));
    // The password comes from --password-file, else --password, else LMTCTL_PASSWORD. Giving
    // --password-file together with --password is a usage error.
    if (!passwordFile.isEmpty()) {
        if (line.IsSet(QStringLiteral("password")))
            return line.UsageError(
                QStringLiteral("--password and --password-file exclude each other"));
        QString why;
        const auto password = ctl::ReadPasswordFile(passwordFile, &why);
        if (!password)
            return line.UsageError(why);
        options.password = *password;
    } else if (!line.IsSet(QStringLiteral("password"))) {
        options.password = qEnvironmentVariable("LMTCTL_PASSWORD");
    }
    options.timeoutMs = int(line.Number(QStringLiteral("timeout")));
    QString error;
    auto command = ctl::ParseCommand(line.Positional(), &error);
    // The host is checked before the parse error: an offline command needs no host, and a command
    // that fails to parse without --host reports the missing host first.
    if (options.host.isEmpty() && !(command && ctl::IsOffline(command->kind)))
        return line.UsageError(QStringLiteral("--host is missing"));
    if (!command)
        return line.UsageError(error);
    // A flag on the whole command line; only load-settings accepts it, and it is copied into the
    // parsed command.
    if (line.IsSet(QStringLiteral("activate"))) {
        if (command->kind != ctl::Command::Kind::LoadSettings)
            return line.UsageError(QStringLiteral("--activate belongs to load-settings"));
        command->activate = true;
    }
    const bool report = command->kind == ctl::Command::Kind::Report;
    // samples sets csv here; report reads --csv itself below.
    if (line.IsSet(QStringLiteral("csv")) && !report) {
        if (command->kind != ctl::Command::Kind::Samples)
            return line.UsageError(QStringLiteral("--csv belongs to samples and report"));
        command->csv = true;
    }
    // Each of these report-only options is refused on any other command.
    for (const char* option : {"pdf", "out", "name"})
        if (line.IsSet(QString::fromLatin1(option)) && !report)
            return line.UsageError(QStringLiteral("--%1 belongs to report").arg(option));
    if (report) {
        command->outDir = line.Value(QStringLiteral("out"));
        if (command->outDir.isEmpty())
            return line.UsageError(QStringLiteral("report needs --out DIR"));
        const bool pdf = line.IsSet(QStringLiteral("pdf"));
        const bool csv = line.IsSet(QStringLiteral("csv"));
        // Neither flag gives both kinds, and one flag alone gives only that kind: --csv alone
        // makes reportPdf false and reportCsv true, and both flags give both.
        command->reportPdf = pdf || !csv;
        command->reportCsv = csv || !pdf;
        command->reportName = line.Value(QStringLiteral("name"));
        // The name is checked only when given; otherwise reportName stays empty.
        if (line.IsSet(QStringLiteral("name")) &&
            !lmt::client::ValidReportName(command->reportName))
            return line.UsageError(
                QStringLiteral("--name must be a plain file name (no folder, none of / \\ : * ? "
                               "\" < > |), not '%1'")
                    .arg(command->reportName));
    }
    options.configDir = line.ConfigDir();

    // The report's PDF draws its charts with QtCharts, which wants a
    // QApplication; it draws offscreen, so lmtctl needs no display.
    std::unique_ptr<QCoreApplication> application;
    // A QApplication is built only for a report with a PDF. The platform variable is set before it
    // is created so that it starts offscreen.
    if (report && command->reportPdf) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    // The error line is what a script reads: the cores' log lines stay quiet.
    QLoggingCategory::setFilterRules(
        QStringLiteral("lmt.*.debug=false\nlmt.*.info=false\nlmt.*.warning=false"));
    lmt::ProgramLanguage language;
    ctl::CtlPrompts prompts;
    ClientCore::Options coreOptions;
    coreOptions.netPort = options.netPort;
    // The connection attempt is bounded by the same --timeout as every other step.
    coreOptions.connectTimeoutMs = options.timeoutMs;
    coreOptions.statusPollMs = 0; // lmtctl asks for the server status itself, when it needs it
    ClientCore core(language, prompts, coreOptions);
    ctl::CtlRunner runner(core, options, *command);
    // Progress goes to standard error and is flushed at once, so it shows while a report runs and
    // stays apart from the results on standard output.
    QObject::connect(&runner, &ctl::CtlRunner::Progress, &app, [](const QString& text) {
        std::fprintf(stderr, "lmtctl: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    // Prints the output lines, then the error line only for a non-zero code, flushes, and ends the
    // event loop so that exec returns the code as main's exit status.
    QObject::connect(&runner, &ctl::CtlRunner::Finished, &app, [&](int code) {
        for (const QString& text : runner.Output())
            std::printf("%s\n", text.toLocal8Bit().constData());
        if (code != 0)
            std::fprintf(stderr, "lmtctl: %s\n", runner.Error().toLocal8Bit().constData());
        std::fflush(stdout);
        app.exit(code);
    });
    runner.Start();
    return app.exec();
}
