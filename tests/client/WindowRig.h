#pragma once

// The main window and all its windows on a core connected to the fake server,
// with LMT9.ini in a temporary folder and a clock that stands still.

#include "ClientRig.h"

#include <ui/CommunicationsDialog.h>
#include <ui/MainWindow.h>

#include <core/ClientSettings.h>
#include <core/InstallerIdentity.h>

#include <IniFile.h>

#include <support/ManualClock.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>

namespace lmt::test {

// Status reports and presence checks only when the test asks for them.
inline client::ClientCore::Options QuietPoll() {
    client::ClientCore::Options o;
    o.statusPollMs = 3600 * 1000;
    o.presenceMs = 3600 * 1000;
    return o;
}

// An installer as the tests enter one: a Utrecht address and telephone.
inline client::InstallerIdentity SampleInstaller(const char* company, const char* contact,
                                                 quint32 number) {
    client::InstallerIdentity who;
    who.company = QString::fromLatin1(company);
    who.contact = QString::fromLatin1(contact);
    who.address = QStringLiteral("Industrieweg 12");
    who.zip = QStringLiteral("3542 AD");
    who.place = QStringLiteral("Utrecht");
    who.country = QStringLiteral("Netherlands");
    who.telephone = QStringLiteral("030-2412345");
    who.number = number;
    return who;
}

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
