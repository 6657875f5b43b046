#pragma once

// The main window and all its windows on a core connected to the fake server,
// with LMT9.ini in a temporary folder and a clock that stands still.

#include "ClientRig.h"

#include <ui/CommunicationsDialog.h>
#include <ui/MainWindow.h>

#include <core/ClientSettings.h>

#include <IniFile.h>

#include <support/ManualClock.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>

namespace lmt::test {

struct WindowRig : ClientRig {
    QTemporaryDir dir;
    client::ClientSettings settings{dir.filePath(QStringLiteral("LMT9.ini"))};
    ManualClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    int quits = 0;
    std::unique_ptr<client::MainWindow> main;

    explicit WindowRig(client::ClientCore::Options options = {}, bool connectLocally = true)
        : ClientRig(options) {
        IniFile ini(settings.Path());
        ini.WriteString(QStringLiteral("LMT9"), QStringLiteral("Init"), QStringLiteral("TRUE"));
        ini.WriteString(QStringLiteral("Program"), QStringLiteral("Language"),
                        QStringLiteral("English"));
        if (connectLocally)
            ini.WriteString(QStringLiteral("Connection"), QStringLiteral("IPAddress"),
                            QStringLiteral("127.0.0.1"));
        ini.Save();
        main = std::make_unique<client::MainWindow>(client::MainWindow::Services{
            .core = *core,
            .prompts = prompts,
            .clock = clock,
            .settings = settings,
            .locale = QLocale(QLocale::English, QLocale::UnitedKingdom),
            .searchTarget = QHostAddress(QHostAddress::LocalHost),
            .quit = [this] { ++quits; }});
        main->show();
    }

    template <typename T = QWidget> T* Find(QWidget* in, const char* name) const {
        return lmt::test::Find<T>(in, name);
    }
    QAction* MenuAction(const char* name) const { return Find<QAction>(main.get(), name); }
    QString PanelText(client::StatusPanel panel) const { return main->Panel(panel)->text(); }

    bool ConnectFromMenu() {
        MenuAction("Connect1")->trigger();
        return WaitForSignal(core.get(), &client::ClientCore::LoginAccepted, 3000,
                             [this] { return core->LoggedIn(); });
    }
};

} // namespace lmt::test
