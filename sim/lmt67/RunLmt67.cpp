// lmtsim lmt67: an LMT6RX/LMT7RX limiter on a pseudo-terminal at 300 baud.
#include "TerminationSignals.h"
#include <common/PtyPort.h>
#include <common/StdinLines.h>
#include <lmt67/ConsoleCommands.h>
#include <lmt67/Lmt67Device.h>
#include <lmt67/Options.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

void Print(const QString& line) {
    if (line.isEmpty())
        return;
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int RunLmt67(int argc, char** argv) {
    using namespace lmt::sim;
    Lmt67Options options;
    if (const auto rc = ParseLmt67Options(argc, argv, options))
        return *rc;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmtsim lmt67"));

    Lmt67Device device([] { return QDateTime::currentDateTime(); });
    device.SetStatus(options.status);
    device.SetModel(options.model);
    device.SetFaults(options.faults); // checked with the options
    Lmt67Console console;
    console.delayMs = options.delayMs;

    PtyPort port(options.baud);
    QString error;
    if (!port.Open(&error)) {
        std::fprintf(stderr, "lmtsim lmt67: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // A link left by an earlier run is replaced; a file of that name is kept.
    if (!options.link.isEmpty() && !port.MakeLink(options.link, &error)) {
        std::fprintf(stderr, "lmtsim lmt67: cannot create the link %s: %s\n",
                     options.link.toLocal8Bit().constData(), error.toLocal8Bit().constData());
        return 1;
    }
    Print(QStringLiteral("PTY ") + port.SlavePath());

    // SIGTERM and SIGINT end the event loop, not the process in mid-write.
    lmt::TerminationSignals stopSignals;
    if (!stopSignals.Installed()) {
        std::fprintf(stderr, "lmtsim lmt67: cannot catch signals\n");
        return 1;
    }
    QObject::connect(&stopSignals, &lmt::TerminationSignals::Requested, &app,
                     &QCoreApplication::quit);

    QElapsedTimer clock;
    clock.start();
    QObject::connect(&port, &PtyPort::Received, &app, [&](const QByteArray& bytes) {
        const QList<QByteArray> replies = device.Feed(bytes, clock.elapsed());
        for (const QString& line : device.TakeLog())
            Print(line);
        for (const QByteArray& reply : replies) {
            if (console.delayMs > 0)
                QTimer::singleShot(console.delayMs, &port, [&port, reply] { port.Send(reply); });
            else
                port.Send(reply);
        }
    });

    StdinLines input;
    QObject::connect(&input, &StdinLines::Line, &app, [&](const QString& line) {
        Print(RunLmt67ConsoleCommand(device, console, line));
        if (console.quit)
            app.quit();
    });
    input.Start();

    const int rc = app.exec();
    port.Close(); // and the link with it, if it is still ours
    return rc;
}
