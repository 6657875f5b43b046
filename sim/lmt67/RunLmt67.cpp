// lmtsim lmt67: an LMT6RX/LMT7RX limiter on a pseudo-terminal at 300 baud.
#include "CommandLine.h"
#include "Lmt67Device.h"
#include "PtyPort.h"
#include "StdinLines.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

void Print(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

const char* const LiveHelp =
    "Commands on standard input:\n"
    "  show            the limiter's table, DST bytes, operator and clock\n"
    "  status N        the status digit of the identification reply (0 = OK)\n"
    "  pair N XY       damage the table: its byte N (0..182) answers the characters XY\n"
    "                  (0-9, A-F) until the tool writes a new table\n"
    "  faults LIST     replace the faults (see --faults); 'faults none' clears them\n"
    "  delay MS        wait this long before every reply\n"
    "  quit            end the simulator\n";

} // namespace

int RunLmt67(int argc, char** argv) {
    lmt::CommandLine line(
        QStringLiteral("lmtsim lmt67"),
        QStringLiteral("An LMT6RX/LMT7RX limiter on a pseudo-terminal. Prints \"PTY <path>\" "
                       "first, then one line per command it handled."));
    line.AddValue(QStringLiteral("link"), QStringLiteral("PATH"),
                  QStringLiteral("Make PATH a symbolic link to the terminal."));
    line.AddNumber(QStringLiteral("baud"), QStringLiteral("N"),
                   QStringLiteral("Pace output like a line at N baud (default 300; 0 = unpaced)."),
                   0, 4000000, 300);
    line.AddValue(
        QStringLiteral("faults"), QStringLiteral("LIST"),
        QStringLiteral("Failure modes: KIND[:COMMAND],... with KIND checksum (a wrong checksum), "
                       "silent (no reply) or twice (a wrong reply, then the right one) and "
                       "COMMAND I, RT, RD, WT or WD (default: all)."));
    line.AddNumber(QStringLiteral("delay"), QStringLiteral("MS"),
                   QStringLiteral("Wait MS before every reply (default 0)."), 0, 600000, 0);
    line.AddNumber(QStringLiteral("status"), QStringLiteral("N"),
                   QStringLiteral("Status digit of the identification (default 0)."), 0, 9, 0);
    line.AddNumber(QStringLiteral("model"), QStringLiteral("N"),
                   QStringLiteral("6 or 7 (default 7)."), 6, 7, 7);
    line.SetTrailer(QString::fromLatin1(LiveHelp));
    if (const auto rc = line.Parse(argc, argv))
        return *rc;
    const int baud = int(line.Number(QStringLiteral("baud")));
    int delayMs = int(line.Number(QStringLiteral("delay")));

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmtsim lmt67"));

    Lmt67Device device([] { return QDateTime::currentDateTime(); });
    device.SetStatus(int(line.Number(QStringLiteral("status"))));
    device.SetModel(int(line.Number(QStringLiteral("model"))));
    QString error;
    if (!device.SetFaults(line.Value(QStringLiteral("faults")), &error))
        return line.UsageError(error);

    lmt::sim::PtyPort port(baud);
    if (!port.Open(&error)) {
        std::fprintf(stderr, "lmtsim lmt67: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // A link left by an earlier run is replaced; a file of that name is kept.
    const QString link = line.Value(QStringLiteral("link"));
    if (!link.isEmpty() && !port.MakeLink(link, &error)) {
        std::fprintf(stderr, "lmtsim lmt67: cannot create the link %s: %s\n",
                     link.toLocal8Bit().constData(), error.toLocal8Bit().constData());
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
    QObject::connect(&port, &lmt::sim::PtyPort::Received, &app, [&](const QByteArray& bytes) {
        const QList<QByteArray> replies = device.Feed(bytes, clock.elapsed());
        for (const QString& line : device.TakeLog())
            Print(line);
        for (const QByteArray& reply : replies) {
            if (delayMs > 0)
                QTimer::singleShot(delayMs, &port, [&port, reply] { port.Send(reply); });
            else
                port.Send(reply);
        }
    });

    // Live commands on standard input.
    lmt::sim::StdinLines input;
    QObject::connect(&input, &lmt::sim::StdinLines::Line, &app, [&](const QString& line) {
        const QString cmd = line.section(QLatin1Char(' '), 0, 0);
        const QString arg = line.section(QLatin1Char(' '), 1).trimmed();
        if (cmd.isEmpty())
            return;
        if (cmd == QStringLiteral("show")) {
            Print(device.Describe());
        } else if (cmd == QStringLiteral("status")) {
            bool okStatus = false;
            const int s = arg.toInt(&okStatus);
            if (okStatus && s >= 0 && s <= 9) {
                device.SetStatus(s);
                Print(QStringLiteral("status %1").arg(s));
            } else {
                Print(QStringLiteral("status wants a digit"));
            }
        } else if (cmd == QStringLiteral("pair")) {
            bool okIndex = false;
            const int index = arg.section(QLatin1Char(' '), 0, 0).toInt(&okIndex);
            const QByteArray pair = arg.section(QLatin1Char(' '), 1).trimmed().toLatin1();
            QString pairError;
            if (okIndex && device.SetTablePair(index, pair, &pairError))
                Print(QStringLiteral("pair %1 %2").arg(index).arg(QString::fromLatin1(pair)));
            else
                Print(pairError.isEmpty() ? QStringLiteral("pair wants N XY") : pairError);
        } else if (cmd == QStringLiteral("faults")) {
            QString faultError;
            Print(device.SetFaults(arg, &faultError) ? QStringLiteral("faults %1").arg(arg)
                                                     : faultError);
        } else if (cmd == QStringLiteral("delay")) {
            bool okDelay = false;
            const int d = arg.toInt(&okDelay);
            if (okDelay && d >= 0 && d <= 600000)
                delayMs = d;
            Print(QStringLiteral("delay %1").arg(delayMs));
        } else if (cmd == QStringLiteral("quit")) {
            app.quit();
        } else {
            Print(QString::fromLatin1(LiveHelp).trimmed());
        }
    });
    input.Start();

    const int rc = app.exec();
    port.Close(); // and the link with it, if it is still ours
    return rc;
}
