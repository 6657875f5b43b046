#pragma once

// lmtclient as a user starts it, for the end-to-end tests: its own settings
// file, core and main window (shown), with the real clock, talking to the
// server of a relay chain on `port`.

#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>
#include <core/InstallerIdentity.h>

#include <Clock.h>
#include <Language.h>

#include <support/ScriptedPrompts.h>
#include <support/WidgetFinder.h>

#include <QAction>

#include <optional>

namespace lmt::test {

struct ChainClientSetup {
    int statusPollMs = client::ClientCore::Options{}.statusPollMs;
    std::optional<client::InstallerIdentity> installer; // stored before the window opens
    client::InstallTimes installTimes = {};
};

struct ChainClient {
    using Setup = ChainClientSetup;

    ChainClient(const QString& iniPath, quint16 port, const Setup& setup = Setup())
        : settings(iniPath), prepared(Prepare(settings, setup)),
          core(language, prompts, CoreOptions(port, setup)),
          main(client::MainWindow::Services{.core = core,
                                            .prompts = prompts,
                                            .clock = SystemClock::Instance(),
                                            .settings = settings,
                                            .locale = QLocale(QLocale::English),
                                            .quit = [] {},
                                            .installTimes = setup.installTimes}) {
        main.show();
    }

    QAction* Action(const char* name) { return Find<QAction>(&main, QString::fromLatin1(name)); }

    client::ClientSettings settings;
    bool prepared;
    ProgramLanguage language;
    ScriptedPrompts prompts;
    client::ClientCore core;
    client::MainWindow main;

private:
    static bool Prepare(client::ClientSettings& settings, const Setup& setup) {
        if (setup.installer)
            settings.StoreInstaller(*setup.installer);
        return true;
    }
    static client::ClientCore::Options CoreOptions(quint16 port, const Setup& setup) {
        client::ClientCore::Options options;
        options.netPort = port;
        options.statusPollMs = setup.statusPollMs;
        return options;
    }
};

} // namespace lmt::test
