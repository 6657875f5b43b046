#pragma once

#include "IniFile.h"
#include "Wait.h"
#include <core/ClientHub.h>
#include <core/Server.h>
#include <core/ServerSettings.h>
#include <ui/MainWindow.h>
#include <ui/ServerWindows.h>
#include <ui/ServiceMode.h>

#include <support/FakeSerialLine.h>
#include <support/Process.h>
#include <support/ScriptedPrompts.h>
#include <support/TempDir.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The desktop server as a test drives it: the engine on a fake serial line
// (or one the test brings), the windows, scripted prompts, a fresh config
// folder, and a free port on 127.0.0.1.
struct DesktopHarness {
    lmt::test::TempDir dir;
    lmt::ScriptedPrompts prompts;
    std::unique_ptr<lmt::SerialLine> ownLine;
    lmt::SerialLine* line = nullptr;
    lmt::server::ServerOptions options;
    lmt::server::DesktopOptions desktop;
    std::unique_ptr<lmt::server::Server> server;
    std::unique_ptr<lmt::server::ServerWindows> windows;
    QString firmwareFile; // what the open-file dialog "chooses"

    // ini: contents of LMT9Server.ini before the start (empty: first start).
    explicit DesktopHarness(const QString& ini = {}, lmt::SerialLine* serialLine = nullptr) {
        if (!serialLine) {
            ownLine = std::make_unique<lmt::FakeSerialLine>();
            serialLine = ownLine.get();
        }
        line = serialLine;
        if (!ini.isEmpty())
            dir.Write(QStringLiteral("LMT9Server.ini"), ini.toUtf8());
        options.configDir = dir.path();
        options.passwordFile = dir.filePath(QStringLiteral("LMT9.SPF"));
        options.ports = {QStringLiteral("fake0")};
        options.netPort = lmt::test::FreeTcpUdpPort();
        desktop.chooseFirmwareFile = [this] { return firmwareFile; };
    }

    ~DesktopHarness() {
        windows.reset();
        server.reset();
    }

    // Creates the server and the windows; start: also starts the server and
    // shows the windows as the program does.
    void Create() {
        server = std::make_unique<lmt::server::Server>(options, *line, prompts);
        windows = std::make_unique<lmt::server::ServerWindows>(*server, prompts, desktop);
    }
    bool Start() {
        Create();
        if (!server->Start())
            return false;
        windows->ShowAtStart();
        return true;
    }

    QString IniPath() const { return dir.filePath(QStringLiteral("LMT9Server.ini")); }
    QString Ini(const QString& section, const QString& key) const {
        return lmt::IniFile(IniPath()).ReadString(section, key, QStringLiteral("<missing>"));
    }

    lmt::server::MainWindow& Main() { return windows->Main(); }
    const lmt::server::MainMenu& Menu() { return windows->Main().Menu(); }

    template <typename T = QWidget> T* Find(QWidget& window, const char* name) {
        return lmt::test::Find<T>(&window, name);
    }
};

// A LMT9Server.ini of a program that has run before.
inline QString IniWithMonitors(bool network, bool communication) {
    return QStringLiteral("[LMT9 server]\nInit=TRUE\n\n[Show Windows]\nNetworkMonitor=%1\n"
                          "CommunicationMonitor=%2\n\n[Network]\nBindToIP1=127.0.0.1\n")
        .arg(network ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
             communication ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
