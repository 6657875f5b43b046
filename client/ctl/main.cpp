// lmtctl: the client core without windows, for scripts, backups and checks.
#include <ctl/CtlRunner.h>

#include <CommandLine.h>
#include <Language.h>
#include <Prompts.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace {

const char* const Commands =
    "Commands:\n"
    "  status                    the limiter's status text and live levels\n"
    "  info                      firmware, serial number, time used, power cycles,\n"
    "                            graduation date\n"
    "  read AREA ADDR COUNT      bytes as hex, one line (AREA 0 internal EEPROM,\n"
    "                            1 external EEPROM, 2 clock NVRAM)\n"
    "  write AREA ADDR BYTE...   store bytes and read them back\n"
    "Numbers are decimal, or hexadecimal as 0x1F or $1F.\n"
    "The password: --password shows in the process list; --password-file FILE\n"
    "(its first line) or the environment variable LMTCTL_PASSWORD do not.\n"
    "Exit status: 0 done, 1 failed (one line on standard error), 2 usage.\n";

// Boxes the core would show go nowhere: lmtctl reports with its own line.
class SilentPrompts : public lmt::Prompts {
public:
    Button Ask(Kind, const QString&, const QString&, Buttons, Button defaultButton) override {
        return defaultButton;
    }
};

} // namespace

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
    line.AddValue(QStringLiteral("config-dir"), QStringLiteral("DIR"),
                  QStringLiteral("Accepted for symmetry; lmtctl keeps no settings."));
    line.AddPositional(QStringLiteral("COMMAND"), QStringLiteral("What to do (below)."),
                       QStringLiteral("COMMAND [ARGUMENT...]"));
    line.SetTrailer(QString::fromLatin1(Commands));
    if (const auto rc = line.Parse(argc, argv))
        return *rc;

    ctl::Options options;
    options.host = line.Value(QStringLiteral("host"));
    options.netPort = line.NetPort();
    options.password = line.Value(QStringLiteral("password"));
    const QString passwordFile = line.Value(QStringLiteral("password-file"));
    if (!passwordFile.isEmpty()) {
        if (line.IsSet(QStringLiteral("password")))
            return line.UsageError(QStringLiteral("--password and --password-file exclude each other"));
        QString why;
        const auto password = ctl::ReadPasswordFile(passwordFile, &why);
        if (!password)
            return line.UsageError(why);
        options.password = *password;
    } else if (!line.IsSet(QStringLiteral("password"))) {
        options.password = qEnvironmentVariable("LMTCTL_PASSWORD");
    }
    options.timeoutMs = int(line.Number(QStringLiteral("timeout")));
    if (options.host.isEmpty())
        return line.UsageError(QStringLiteral("--host is missing"));
    QString error;
    const auto command = ctl::ParseCommand(line.Positional(), &error);
    if (!command)
        return line.UsageError(error);

    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lmt.*.debug=false\nlmt.*.info=false"));
    lmt::ProgramLanguage language;
    SilentPrompts prompts;
    ClientCore::Options coreOptions;
    coreOptions.netPort = options.netPort;
    coreOptions.connectTimeoutMs = options.timeoutMs;
    ClientCore core(language, prompts, coreOptions);
    ctl::CtlRunner runner(core, options, *command);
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
