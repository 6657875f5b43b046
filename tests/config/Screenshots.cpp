// Renders every lmtconfig window offscreen into PNG files, for the
// documentation and for reviewing the layouts:  config_screenshots DIR
#include "DeviceLine.h"

#include <core/CommandLink.h>
#include <core/ConfigTransfer.h>
#include <ui/MainWindow.h>

#include <Clock.h>
#include <Prompts.h>
#include <Wait.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Grabs the widget as drawn and saves it as lmtconfig-NAME.png in the given directory, printing
// whether the write worked; the result lets main report failure through its exit code.
bool Save(QWidget* w, const QString& dir, const QString& name) {
    const QString path = QDir(dir).filePath(QStringLiteral("lmtconfig-%1.png").arg(name));
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform has to be chosen before QApplication is built; a platform already set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The usage check comes after the application object, which first takes its own options out of
    // argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: config_screenshots DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // Settings live in a temporary directory removed on exit, so no real settings file is read or
    // changed.
    QTemporaryDir dir;
    lmt::FakeClock clock(QDateTime(QDate(2026, 6, 15), QTime(9, 5, 7)));
    lmt::test67::DeviceLine line([&] { return clock.Now(); });
    lmt::ScriptedPrompts prompts;
    lmt::config::MainWindowDeps deps;
    deps.SettingsPath = lmt::config::Settings::PathIn(dir.path());
    deps.Line = &line;
    deps.Messages = &prompts;
    deps.Time = &clock;
    deps.Ports = [] { return QStringList{QStringLiteral("/tmp/lmt67"), QStringLiteral("ttyS0")}; };
    deps.Locale = QLocale(QLocale::English);
    lmt::config::MainWindow form(deps);
    form.Link().SetTiming({550, 0});
    form.show();

    // A downloaded limiter makes the windows look like in use.
    bool finished = false;
    // The flag is connected before the download starts, so a Finished signal sent at once is not
    // missed; the wait gives up after 5 seconds.
    QObject::connect(&form.Transfer(), &lmt::config::ConfigTransfer::Finished, [&] { finished = true; });
    form.Transfer().Download(QStringLiteral("sim"));
    lmt::WaitForSignal(&form.Transfer(), &lmt::config::ConfigTransfer::Finished, 5000,
                       [&] { return finished; });
    form.findChild<QLineEdit*>(QStringLiteral("OperatorName"))->setText(QStringLiteral("Installer 7"));

    bool ok = true;
    auto shot = [&](const char* action, const char* window, const QString& name) {
        form.findChild<QAction*>(QString::fromLatin1(action))->trigger();
        QWidget* w = form.findChild<QWidget*>(QString::fromLatin1(window));
        // Save is called before the && so every picture is still taken after an earlier failure,
        // while ok stays false once any save fails.
        ok = Save(w, out, name) && ok;
        w->close();
    };
    ok = Save(&form, out, QStringLiteral("main")) && ok;
    shot("ConfigTimeSlots", "TTimeSlots", QStringLiteral("timeslots"));
    shot("ConfigBypass", "TBypass", QStringLiteral("bypass"));
    shot("ConfigDST", "TDSTForm", QStringLiteral("dst"));
    shot("ConfigSystem", "TSystemInfo", QStringLiteral("sysinfo"));
    shot("ConnectionPort", "TComForm", QStringLiteral("port"));
    shot("About", "TAboutInfo", QStringLiteral("about"));
    QWidget* prog = form.findChild<QWidget*>(QStringLiteral("TProg"));
    // The progress window is shown only for its picture and hidden again afterwards.
    prog->show();
    ok = Save(prog, out, QStringLiteral("progress")) && ok;
    prog->hide();

    // After the switch to Dutch only the main, time slot and DST windows are drawn again.
    form.findChild<QAction*>(QStringLiteral("LangNL"))->trigger();
    ok = Save(&form, out, QStringLiteral("main-nl")) && ok;
    shot("ConfigTimeSlots", "TTimeSlots", QStringLiteral("timeslots-nl"));
    shot("ConfigDST", "TDSTForm", QStringLiteral("dst-nl"));
    return ok ? 0 : 1;
}
