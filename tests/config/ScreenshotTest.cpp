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
#include <ui/ProgressWindow.h>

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
    // A fixed clock drives the simulated limiter line, so the downloaded dates and times are the
    // same on every run.
    ManualClock clock(QDateTime(QDate(2026, 6, 15), QTime(9, 5, 7)));
    test67::DeviceLine line([&] { return clock.Now(); });
    ScriptedPrompts prompts;
    // The port the installer chose earlier, among the computer's ports.
    dir.Write(QStringLiteral("LMT67.ini"),
              "[LMT]\nInit=TRUE\n[Program]\nLanguage=English\nCommunication=/dev/ttyUSB0\n");
    MainWindowDeps deps;
    deps.SettingsPath = Settings::PathIn(dir.path());
    deps.Line = &line;
    deps.Messages = &prompts;
    deps.Time = &clock;
    deps.Ports = [] {
        return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
    };
    deps.Locale = QLocale(QLocale::English);
    MainWindow form(deps);
    form.Link().SetTiming({550, 0});
    form.show();

    QSignalSpy finished(&form.Transfer(), &ConfigTransfer::Finished);
    form.Transfer().Download(form.PortName());
    // The count() check covers a download that finished before wait() was reached; otherwise it
    // waits up to 5 seconds.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    // The first argument of Finished reports whether the download succeeded.
    EXPECT_TRUE(finished.first().first().toBool());
    Find<QLineEdit>(&form, "OperatorName")->setText(QStringLiteral("Installer 7"));

    test::Screenshots shots(QStringLiteral("lmtconfig"));
    // Draws a window, checks that its texts fit, saves it.
    auto save = [&](QWidget& w, const QString& name) {
        // CutOff lists the texts that do not fit their widgets; any entry fails the test, tagged
        // with the picture's name.
        EXPECT_EQ(test::Screenshots::CutOff(w), QStringList()) << name.toStdString();
        shots.Save(w, name);
    };
    // Opens a window from the menu, draws it and closes it again.
    auto shot = [&](const char* action, const char* window, const QString& name) {
        Find<QAction>(&form, action)->trigger();
        QWidget* w = Find<QWidget>(&form, window);
        save(*w, name);
        // Closing the window keeps it out of the later pictures.
        w->close();
    };
    auto* progress = Find<ProgressWindow>(&form, "TProg");
    // The first pass draws the English windows; switching to Dutch at its end makes the second
    // pass, with the "-nl" names, draw the Dutch ones.
    for (const QString& suffix : {QString(), QStringLiteral("-nl")}) {
        save(form, QStringLiteral("main") + suffix);
        shot("ConfigTimeSlots", "TTimeSlots", QStringLiteral("timeslots") + suffix);
        shot("ConfigBypass", "TBypass", QStringLiteral("bypass") + suffix);
        shot("ConfigDST", "TDSTForm", QStringLiteral("dst") + suffix);
        shot("ConfigSystem", "TSystemInfo", QStringLiteral("sysinfo") + suffix);
        shot("ConnectionPort", "TComForm", QStringLiteral("port") + suffix);
        shot("About", "TAboutInfo", QStringLiteral("about") + suffix);
        // An upload halfway through sending the table.
        const bool dutch = !suffix.isEmpty();
        progress->SetTask(dutch ? QStringLiteral("Instellingen versturen naar /dev/ttyUSB0")
                                : QStringLiteral("Uploading settings to /dev/ttyUSB0"));
        progress->SetStep(dutch ? QStringLiteral("Wachten tot de limiter ze heeft opgeslagen\u2026")
                                : QStringLiteral("Waiting while the limiter stores them\u2026"));
        // The progress window is started with the upload step count and advanced 233 times so the
        // bar shows partly filled.
        progress->Start(ConfigTransfer::UploadSteps);
        for (int i = 0; i < 233; ++i)
            progress->Advance();
        save(*progress, QStringLiteral("progress") + suffix);
        // Hiding it again keeps the progress window out of the next pass.
        progress->hide();
        Find<QAction>(&form, "LangNL")->trigger();
    }
}
