// Every lmtconfig window drawn offscreen after a download from the in-memory
// limiter, so they look as in use. With LMT_SCREENSHOT_DIR set the pictures
// are saved there (docs/screenshots):
//   LMT_SCREENSHOT_DIR=docs/screenshots build/tests/config/test_config
//   --gtest_filter='Screenshots.*'
#include "DeviceLine.h"

#include <core/CommandLink.h>
#include <core/ConfigTransfer.h>
#include <core/Settings.h>
#include <ui/MainWindow.h>

#include <Wait.h>

#include <support/ManualClock.h>
#include <support/Screenshots.h>
#include <support/ScriptedPrompts.h>
#include <support/TempDir.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::config;
using lmt::test::Find;

TEST(Screenshots, EveryWindow) {
    test::TempDir dir;
    ManualClock clock(QDateTime(QDate(2026, 6, 15), QTime(9, 5, 7)));
    test67::DeviceLine line([&] { return clock.Now(); });
    ScriptedPrompts prompts;
    MainWindowDeps deps;
    deps.SettingsPath = Settings::PathIn(dir.path());
    deps.Line = &line;
    deps.Messages = &prompts;
    deps.Time = &clock;
    deps.Ports = [] { return QStringList{QStringLiteral("/tmp/lmt67"), QStringLiteral("ttyS0")}; };
    deps.Locale = QLocale(QLocale::English);
    MainWindow form(deps);
    form.Link().SetTiming({550, 0});
    form.show();

    QSignalSpy finished(&form.Transfer(), &ConfigTransfer::Finished);
    form.Transfer().Download(QStringLiteral("sim"));
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    EXPECT_TRUE(finished.first().first().toBool());
    Find<QLineEdit>(&form, "OperatorName")->setText(QStringLiteral("Installer 7"));

    test::Screenshots shots(QStringLiteral("lmtconfig"));
    // Opens a window from the menu, draws it and closes it again.
    auto shot = [&](const char* action, const char* window, const char* name) {
        Find<QAction>(&form, action)->trigger();
        QWidget* w = Find<QWidget>(&form, window);
        shots.Save(*w, QString::fromLatin1(name));
        w->close();
    };
    shots.Save(form, QStringLiteral("main"));
    shot("ConfigTimeSlots", "TTimeSlots", "timeslots");
    shot("ConfigBypass", "TBypass", "bypass");
    shot("ConfigDST", "TDSTForm", "dst");
    shot("ConfigSystem", "TSystemInfo", "sysinfo");
    shot("ConnectionPort", "TComForm", "port");
    shot("About", "TAboutInfo", "about");
    QWidget* progress = Find<QWidget>(&form, "TProg");
    progress->show();
    shots.Save(*progress, QStringLiteral("progress"));
    progress->hide();

    Find<QAction>(&form, "LangNL")->trigger();
    shots.Save(form, QStringLiteral("main-nl"));
    shot("ConfigTimeSlots", "TTimeSlots", "timeslots-nl");
    shot("ConfigDST", "TDSTForm", "dst-nl");
}
