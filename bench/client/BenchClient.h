/*
 * Builds lmtclient's real main window on a ClientCore that points at the RelayRig's network port.
 * The rig's LMT9.ini is written first, so ClientSettings opens a file that is already initialised
 * and set to English. The core, then the window, are built from the fields above them, and the
 * window gets a quit callback that does nothing.
 */
#pragma once
// lmtclient's own main window for the window benchmarks: English, the system
// clock, no status poll (only what is measured goes on the line), on the
// server of a RelayRig.

#include "ClientBench.h"

#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>

#include <Clock.h>
#include <IniFile.h>
#include <Language.h>

#include <support/RelayRig.h>

namespace lmt::bench {

struct BenchClient {
    explicit BenchClient(RelayRig& rig)
        : settings(EnglishSettings(rig.FilePath(QStringLiteral("LMT9.ini")))),
          core(language, prompts, Options(rig.NetPort())),
          main(client::MainWindow::Services{.core = core,
                                            .prompts = prompts,
                                            .clock = SystemClock::Instance(),
                                            .settings = settings,
                                            .locale = QLocale(QLocale::English),
                                            .searchTarget = QHostAddress(QHostAddress::LocalHost),
                                            .quit = [] {}}) {}

    // The order of these five fields matters because members are built in declaration order. core
    // takes language and prompts, and main takes core, prompts and settings, so moving a field
    // below one of its users would hand that user an unbuilt object.
    ProgramLanguage language;
    DefaultPrompts prompts;
    client::ClientSettings settings;
    client::ClientCore core;
    client::MainWindow main;

private:
    // Writes the two keys and returns the same path, so it can run inside the member initializer
    // of settings before ClientSettings opens that file.
    static QString EnglishSettings(const QString& path) {
        IniFile ini(path);
        ini.WriteString(QStringLiteral("LMT9"), QStringLiteral("Init"), QStringLiteral("TRUE"));
        ini.WriteString(QStringLiteral("Program"), QStringLiteral("Language"),
                        QStringLiteral("English"));
        ini.Save();
        return path;
    }
    static client::ClientCore::Options Options(quint16 port) {
        client::ClientCore::Options options;
        options.netPort = port;
        options.statusPollMs = 0;
        return options;
    }
};

} // namespace lmt::bench
