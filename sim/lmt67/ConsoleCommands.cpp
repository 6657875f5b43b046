/*
 * Splits one console line into a command word and its argument, then applies it either to the
 * device or to the Lmt67Console settings, returning the text to print. An unknown word gets the
 * help text. A bad argument gets a message and leaves the state as it was, except for delay, which
 * replies with the value still in force.
 */
#include "ConsoleCommands.h"

#include <lmt67/Lmt67Device.h>

namespace lmt::sim {

QString Lmt67ConsoleHelp() {
    return QStringLiteral(
        "Commands on standard input:\n"
        "  show            the limiter's table, DST bytes, operator and clock\n"
        "  status N        the status digit of the identification reply (0 = OK)\n"
        "  pair N XY       damage the table: its byte N (0..182) answers the characters XY\n"
        "                  (0-9, A-F) until the tool writes a new table\n"
        "  faults LIST     replace the faults (see --faults); 'faults none' clears them\n"
        "  delay MS        wait this long before every reply\n"
        "  quit            end the simulator\n");
}

QString RunLmt67ConsoleCommand(Lmt67Device& device, Lmt67Console& console, const QString& line) {
    const QString cmd = line.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space is the argument: "pair 12 3F" gives "12 3F".
    const QString arg = line.section(QLatin1Char(' '), 1).trimmed();
    // An empty first word prints nothing.
    if (cmd.isEmpty())
        return {};
    if (cmd == QStringLiteral("show"))
        return device.Describe();
    if (cmd == QStringLiteral("status")) {
        bool ok = false;
        const int s = arg.toInt(&ok);
        if (!ok || s < 0 || s > 9)
            return QStringLiteral("status wants a digit");
        device.SetStatus(s);
        return QStringLiteral("status %1").arg(s);
    }
    if (cmd == QStringLiteral("pair")) {
        bool ok = false;
        const int index = arg.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        const QByteArray pair = arg.section(QLatin1Char(' '), 1).trimmed().toLatin1();
        QString error;
        // SetTablePair fills error for a bad index or characters; when the index does not parse as
        // a number, error stays empty and the usage text is given instead.
        if (ok && device.SetTablePair(index, pair, &error))
            return QStringLiteral("pair %1 %2").arg(index).arg(QString::fromLatin1(pair));
        return error.isEmpty() ? QStringLiteral("pair wants N XY") : error;
    }
    if (cmd == QStringLiteral("faults")) {
        QString error;
        // An empty argument clears every fault, since the list then has no items.
        return device.SetFaults(arg, &error) ? QStringLiteral("faults %1").arg(arg) : error;
    }
    if (cmd == QStringLiteral("delay")) {
        bool ok = false;
        const int d = arg.toInt(&ok);
        // A value that is not a number, or lies outside 0..600000, is ignored.
        if (ok && d >= 0 && d <= 600000)
            console.delayMs = d;
        return QStringLiteral("delay %1").arg(console.delayMs);
    }
    if (cmd == QStringLiteral("quit")) {
        // Only the flag is set; the caller ends the simulator.
        console.quit = true;
        return {};
    }
    return Lmt67ConsoleHelp().trimmed();
}

} // namespace lmt::sim
