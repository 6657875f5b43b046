// lmtsim lmt9: the LMT9 limiter (or its display unit) on a pseudo-terminal.
#include "TerminationSignals.h"
#include <common/PtyPort.h>
#include <common/StdinLines.h>
#include <lmt9/ConsoleCommands.h>
#include <lmt9/Lmt9Simulator.h>
#include <lmt9/Options.h>

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// Prints nothing for empty text, so console commands without a reply stay silent. The flush lets a
// parent reading through a pipe see each line at once.
void Print(const QString& text) {
    if (text.isEmpty())
        return;
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int RunLmt9(int argc, char** argv) {
    using namespace lmt::sim;
    QCoreApplication app(argc, argv);

    Lmt9Options options;
    if (const auto rc = ParseLmt9Options(app.arguments(), options))
        return *rc;

    // Signals are caught before the port opens, so a failure here leaves nothing to clean up.
    lmt::TerminationSignals stopSignals;
    if (!stopSignals.Installed()) {
        std::fprintf(stderr, "lmtsim lmt9: cannot catch signals\n");
        return 1;
    }
    PtyPort pty(options.baud);
    QString error;
    if (!pty.Open(&error)) {
        std::fprintf(stderr, "lmtsim lmt9: %s\n", qPrintable(error));
        return 1;
    }
    if (!options.trace.isEmpty() && !pty.StartTrace(options.trace, &error)) {
        std::fprintf(stderr, "lmtsim lmt9: --trace: %s\n", qPrintable(error));
        return 1;
    }
    Lmt9Simulator sim(options.sim, lmt::SystemClock::Instance());
    // Lets the simulator ask the port until when its outgoing bytes are still being sent on the
    // paced line.
    sim.SetLineClock([&pty] { return pty.SendBusyUntilNs(); });
    QObject::connect(&pty, &PtyPort::Received, &sim, &Lmt9Simulator::Feed);
    QObject::connect(&sim, &Lmt9Simulator::Output, &pty, &PtyPort::Send);
    QObject::connect(&sim, &Lmt9Simulator::LineCut, &pty, &PtyPort::Clear);
    QObject::connect(&sim, &Lmt9Simulator::Notice, &app, [](const QString& t) { Print(t); });

    StdinLines console;
    // Each console line runs as a command against the live simulator, and its reply is printed.
    QObject::connect(&console, &StdinLines::Line, &sim,
                     [&sim](const QString& line) { Print(RunConsoleCommand(sim, line)); });
    console.Start();

    // The link and then at once the first line, for whoever started us (tests
    // wait for the line, the demo for the link): from here on both are served.
    if (!options.link.isEmpty() && !pty.MakeLink(options.link, &error)) {
        std::fprintf(stderr, "lmtsim lmt9: --link: %s\n", qPrintable(error));
        return 1;
    }
    Print(QStringLiteral("PTY ") + pty.SlavePath());

    // A termination signal only ends the event loop, so the code after exec still closes the port
    // and prints BYE.
    QObject::connect(&stopSignals, &lmt::TerminationSignals::Requested, &app,
                     [&app](int) { app.quit(); });

    Print(QStringLiteral("LMT9 %1 ready, %2 baud%3")
              .arg(options.sim.display ? QStringLiteral("display unit") : QStringLiteral("limiter"))
              .arg(options.baud)
              .arg(options.link.isEmpty() ? QString() : QStringLiteral(", link ") + options.link));
    const int rc = app.exec();
    pty.Close();
    // BYE comes after Close, so a watcher that sees it knows the port is already closed.
    Print(QStringLiteral("BYE"));
    return rc;
}
