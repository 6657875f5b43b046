// lmtclient: the installer's desktop client of the LMT9 communications server.
#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>

#include <Clock.h>
#include <Language.h>
#include <MessageBoxPrompts.h>

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: lmtclient [--config-dir DIR] [--net-port N]\n"
                 "  --config-dir DIR  folder of LMT9.ini (default: the program's folder)\n"
                 "  --net-port N      TCP and UDP port of the server (default 10001)\n"
                 "  --help, --version\n");
}
} // namespace

int main(int argc, char** argv) {
    QString configDir;
    int netPort = 10001;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            Usage(stdout);
            return 0;
        }
        if (!std::strcmp(a, "--version")) {
            std::printf("lmtclient %s\n", LMT_VERSION);
            return 0;
        }
        if (!std::strcmp(a, "--config-dir") && i + 1 < argc) {
            configDir = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(a, "--net-port") && i + 1 < argc) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < 1 || port > 65535) {
                std::fprintf(stderr, "lmtclient: --net-port needs a port number 1-65535\n");
                return 2;
            }
            netPort = int(port);
        } else {
            std::fprintf(stderr, "lmtclient: unknown argument '%s'\n", a);
            Usage(stderr);
            return 2;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUMOR LMT9 Client"));
    QApplication::setApplicationVersion(QStringLiteral(LMT_VERSION));
    if (configDir.isEmpty())
        configDir = QCoreApplication::applicationDirPath();
    QDir().mkpath(configDir);

    using namespace lmt::client;
    lmt::ProgramLanguage language;
    lmt::MessageBoxPrompts prompts;
    ClientSettings settings(QDir(configDir).filePath(QStringLiteral("LMT9.ini")));
    ClientCore::Options options;
    options.netPort = quint16(netPort);
    ClientCore core(language, prompts, options);
    MainWindow main(MainWindow::Services{.core = core,
                                       .prompts = prompts,
                                       .clock = lmt::SystemClock::Instance(),
                                       .settings = settings});
    prompts.SetParent(&main);
    main.show();
    return app.exec();
}
