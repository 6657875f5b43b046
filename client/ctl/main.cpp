// lmtctl: the client core without windows, for scripts, backups and checks.
#include <ctl/CtlRunner.h>

#include <Language.h>
#include <Prompts.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstring>

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: lmtctl --host HOST [--net-port N] [--password P] [--timeout MS] COMMAND\n"
                 "Commands:\n"
                 "  status                    the limiter's status text and live levels\n"
                 "  info                      firmware, serial number, time used, power cycles,\n"
                 "                            graduation date\n"
                 "  read AREA ADDR COUNT      bytes as hex, one line (AREA 0 internal EEPROM,\n"
                 "                            1 external EEPROM, 2 clock NVRAM)\n"
                 "  write AREA ADDR BYTE...   store bytes and read them back\n"
                 "Numbers are decimal, or hexadecimal as 0x1F or $1F.\n"
                 "Options:\n"
                 "  --host HOST        the lmtserver to use\n"
                 "  --net-port N       its TCP port (default 10001)\n"
                 "  --password P       the password a remote server asks for\n"
                 "  --timeout MS       longest wait for each step (default 5000)\n"
                 "  --config-dir DIR   accepted for symmetry; lmtctl keeps no settings\n"
                 "  --help, --version\n"
                 "Exit status: 0 done, 1 failed (one line on standard error), 2 usage.\n");
}

// Boxes the core would show go nowhere: lmtctl reports with its own line.
class SilentPrompts : public lmt::Prompts {
public:
    Button Ask(Kind, const QString&, const QString&, Buttons, Button defaultButton) override {
        return defaultButton;
    }
};

int UsageError(const char* what) {
    std::fprintf(stderr, "lmtctl: %s\n", what);
    Usage(stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace lmt::client;
    ctl::Options options;
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lmtctl: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (!words.isEmpty()) {
            words << QString::fromLocal8Bit(a);
        } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            Usage(stdout);
            return 0;
        } else if (!std::strcmp(a, "--version")) {
            std::printf("lmtctl %s\n", LMT_VERSION);
            return 0;
        } else if (!std::strcmp(a, "--host")) {
            const char* v = value(a);
            if (!v)
                return 2;
            options.host = QString::fromLocal8Bit(v);
        } else if (!std::strcmp(a, "--net-port")) {
            const char* v = value(a);
            const auto port = v ? ctl::ParseNumber(QString::fromLocal8Bit(v)) : std::nullopt;
            if (!port || *port < 1 || *port > 65535)
                return UsageError("--net-port needs a port number 1-65535");
            options.netPort = quint16(*port);
        } else if (!std::strcmp(a, "--password")) {
            const char* v = value(a);
            if (!v)
                return 2;
            options.password = QString::fromLocal8Bit(v);
        } else if (!std::strcmp(a, "--timeout")) {
            const char* v = value(a);
            const auto ms = v ? ctl::ParseNumber(QString::fromLocal8Bit(v)) : std::nullopt;
            if (!ms || *ms < 1 || *ms > 600000)
                return UsageError("--timeout needs milliseconds 1-600000");
            options.timeoutMs = int(*ms);
        } else if (!std::strcmp(a, "--config-dir")) {
            if (!value(a))
                return 2;
        } else if (a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "lmtctl: unknown option '%s'\n", a);
            Usage(stderr);
            return 2;
        } else {
            words << QString::fromLocal8Bit(a);
        }
    }
    if (options.host.isEmpty())
        return UsageError("--host is missing");
    QString error;
    const auto command = ctl::ParseCommand(words, &error);
    if (!command)
        return UsageError(error.toLocal8Bit().constData());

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
        for (const QString& line : runner.Output())
            std::printf("%s\n", line.toLocal8Bit().constData());
        if (code != 0)
            std::fprintf(stderr, "lmtctl: %s\n", runner.Error().toLocal8Bit().constData());
        std::fflush(stdout);
        app.exit(code);
    });
    runner.Start();
    return app.exec();
}
