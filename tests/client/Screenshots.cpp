// Renders the client's windows offscreen into PNG files (docs/screenshots),
// connected to the scripted server so they show live values.
//   QT_QPA_PLATFORM=offscreen lmtclient_screenshots OUTDIR

#include "WindowRig.h"

#include <features/AboutDialog.h>
#include <features/BusyWindow.h>
#include <features/GraduationDialog.h>
#include <features/ServerPasswordDialog.h>
#include <features/SystemStatusDialog.h>

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPixmap>

#include <cstdio>

using namespace lmt;
using namespace lmt::client;

namespace {
// Dialogs shrink or grow to fit their texts, while the main window keeps the size it was given.
// The widget is grabbed into a pixmap and written as lmtclient-<name>.png in dir, and one line of
// "wrote" or "FAILED" is printed with the path and the size. The return value is whether the save
// worked.
bool Save(QWidget& w, const QString& dir, const char* name) {
    if (!w.inherits("QMainWindow"))
        w.adjustSize();
    // For example, dir "out" and name "about" give out/lmtclient-about.png.
    const QString path = QDir(dir).filePath(QStringLiteral("lmtclient-%1.png").arg(name));
    const bool ok = w.grab().save(path);
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(path), w.width(), w.height());
    return ok;
}
} // namespace

// Each window is drawn once in English, then in French, Dutch and German, all against the scripted
// server. The results of the waits are ignored, so a wait that times out still leads to a picture
// of whatever had arrived by then. Only the saves decide the exit code.
int main(int argc, char** argv) {
    // This is set before QApplication is built because the platform plugin is chosen at that
    // moment. It overrides any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Debug and info output of the lmt categories is turned off, so what is printed is mostly the
    // wrote and FAILED lines.
    QLoggingCategory::setFilterRules(QStringLiteral("lmt.*.debug=false\nlmt.*.info=false"));
    // The output directory is the first argument, or the current directory if there is none.
    // mkpath creates any missing parent directories.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    test::WindowRig rig;
    // The fake limiter is tied to the rig's scripted server and answers from area0, area1 and
    // status, which are filled in below before anything connects.
    test::FakeLimiter limiter(rig.server);
    limiter.area0 = {{1, 0}, {2, 0}, {3, 3}, {4, 0}, {5, 1}, {6, 0x2C}, {32, 25}, {33, 6}, {34, 30}};
    limiter.area1 = {{0x23E7, 0x01}, {0x23E8, 0x02}, {0x23E9, 0x03}};
    const uint8_t status[7] = {0, 0, 186, 186, 184, 35, 0};
    std::copy(status, status + 7, limiter.status);
    // Every save is folded in with &=, so one failed file makes the exit code 1 without stopping
    // the pictures that follow.
    bool ok = true;

    // The size is set before the first grab, because Save never adjusts a main window.
    rig.main->resize(640, 360);
    ok &= Save(*rig.main, dir, "main-idle");
    // The connected picture is taken only after the login, two status polls around LimiterAppears,
    // a LimiterStatusArrived and Settle.
    rig.MenuAction("Connect1")->trigger();
    WaitForSignal(rig.core.get(), &ClientCore::LoginAccepted, 3000);
    rig.core->StatusPoll();
    rig.LimiterAppears();
    rig.core->StatusPoll();
    WaitForSignal(rig.core.get(), &ClientCore::LimiterStatusArrived, 3000);
    rig.Settle();
    ok &= Save(*rig.main, dir, "main-connected");

    rig.MenuAction("About1")->trigger();
    // The About picture waits until GradLabel no longer reads "-", so it shows a value from a
    // memory answer.
    WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000, [&] {
        return rig.main->About().findChild<QLabel*>("GradLabel")->text() != "-";
    });
    ok &= Save(rig.main->About(), dir, "about");
    // System status is opened while About is still open, and both are closed only after their
    // pictures.
    rig.MenuAction("SysStatus")->trigger();
    rig.core->StatusPoll();
    WaitForSignal(rig.core.get(), &ClientCore::LimiterStatusArrived, 3000);
    ok &= Save(rig.main->SystemStatus(), dir, "system-status");
    rig.main->About().close();
    rig.main->SystemStatus().close();

    rig.MenuAction("Graduate1")->trigger();
    WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                  [&] { return rig.main->Graduation().DateArrived(); });
    ok &= Save(rig.main->Graduation(), dir, "graduation");
    rig.main->Graduation().close();

    // The password and busy windows need no server data. They are shown only for the grab and then
    // hidden again.
    rig.main->ServerPassword().show();
    ok &= Save(rig.main->ServerPassword(), dir, "password");
    rig.main->ServerPassword().hide();
    rig.main->Busy().show();
    ok &= Save(rig.main->Busy(), dir, "working");
    rig.main->Busy().hide();

    rig.MenuAction("Disconnect1")->trigger();
    // Communications is opened only after the server reports the connection closed and holds no
    // connection.
    WaitForSignal(&rig.server, &test::FakeServer::ConnectionClosed, 3000,
                  [&] { return !rig.server.HasConnection(); });
    rig.MenuAction("Communications1")->trigger();
    ok &= Save(rig.main->Communications(), dir, "communications");
    rig.main->Communications().close();

    // The same windows in the other languages.
    rig.MenuAction("French2")->trigger();
    // After switching to French the same connect sequence runs again, because the link was closed
    // for the Communications picture.
    rig.MenuAction("Connect1")->trigger();
    WaitForSignal(rig.core.get(), &ClientCore::LoginAccepted, 3000);
    rig.core->StatusPoll();
    rig.LimiterAppears();
    rig.core->StatusPoll();
    WaitForSignal(rig.core.get(), &ClientCore::LimiterStatusArrived, 3000);
    rig.Settle();
    ok &= Save(*rig.main, dir, "main-french");
    rig.MenuAction("About1")->trigger();
    WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000, [&] {
        return rig.main->About().findChild<QLabel*>("GradLabel")->text() != "-";
    });
    ok &= Save(rig.main->About(), dir, "about-french");
    rig.main->About().close();
    rig.MenuAction("Graduate1")->trigger();
    WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                  [&] { return rig.main->Graduation().DateArrived(); });
    ok &= Save(rig.main->Graduation(), dir, "graduation-french");
    rig.main->Graduation().close();
    rig.MenuAction("Dutch2")->trigger();
    rig.MenuAction("Communications1")->trigger();
    ok &= Save(rig.main->Communications(), dir, "communications-dutch");
    rig.main->Communications().close();
    // German comes only from LMT9.ini; the language switch reaches it the same way.
    rig.core->Language().Set(3);
    rig.main->SetProgramLanguage(1);
    // The German main window is grabbed as it is, with no poll in between; only the system status
    // after it waits for a fresh status.
    ok &= Save(*rig.main, dir, "main-german");
    rig.MenuAction("SysStatus")->trigger();
    rig.core->StatusPoll();
    WaitForSignal(rig.core.get(), &ClientCore::LimiterStatusArrived, 3000);
    ok &= Save(rig.main->SystemStatus(), dir, "system-status-german");
    // The exit code is 0 only if every file was written.
    return ok ? 0 : 1;
}
