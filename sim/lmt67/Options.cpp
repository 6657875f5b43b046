/*
 * Builds the lmt67 command line, copies the parsed values into Lmt67Options, and checks the fault
 * list before anything is opened. CommandLine holds the declared options. After Parse, Value and
 * Number read them back by the same names, so each name read here must match its declaration
 * above.
 */
#include "Options.h"

#include "CommandLine.h"
#include <lmt67/ConsoleCommands.h>
#include <lmt67/Lmt67Device.h>

#include <QDateTime>

namespace lmt::sim {

std::optional<int> ParseLmt67Options(int argc, char** argv, Lmt67Options& options) {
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
    line.SetTrailer(Lmt67ConsoleHelp());
    // A set result means parsing has already ended the run (help, version or a usage error), and
    // the value is the exit status to pass on.
    if (const auto rc = line.Parse(argc, argv))
        return rc;
    options.link = line.Value(QStringLiteral("link"));
    options.baud = int(line.Number(QStringLiteral("baud")));
    options.faults = line.Value(QStringLiteral("faults"));
    options.delayMs = int(line.Number(QStringLiteral("delay")));
    options.status = int(line.Number(QStringLiteral("status")));
    options.model = int(line.Number(QStringLiteral("model")));
    // The list is checked here, where a mistake is a usage error.
    QString error;
    // This device exists only to run SetFaults' own parser, and its clock function returns an
    // invalid QDateTime. The real device in RunLmt67 can then take the same list without checking
    // the result.
    Lmt67Device probe([] { return QDateTime(); });
    if (!probe.SetFaults(options.faults, &error))
        return line.UsageError(error);
    return std::nullopt;
}

} // namespace lmt::sim
