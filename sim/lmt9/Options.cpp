/*
 * Turns the arguments of the lmt9 subcommand into Lmt9Options. A CommandLine is first told every
 * option with its help, range and default. Its Parse handles help, version and the ranges of the
 * numeric options, and the values are copied out only when Parse returns nothing. Options that
 * arrive as text (probabilities, firmware, serial, clock) are then checked here. The first bad one
 * ends parsing with a usage error, whose status is returned.
 */
#include "Options.h"

#include <lmt9/ConsoleCommands.h>
#include <lmt9/LogGenerator.h>

#include <CommandLine.h>

namespace lmt::sim {

namespace {

// Accepts three or four dotted numbers 0..255; an empty part, as in 2..7, fails toInt. A missing
// fourth part stays 0, so 2.1.7 gives {2, 1, 7, 0}.
bool ParseFirmware(const QString& text, FirmwareVersion& v) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 3 || parts.size() > 4)
        return false;
    uint8_t n[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
        n[i] = uint8_t(value);
    }
    v = {n[0], n[1], n[2], n[3]};
    return true;
}

// p is assigned even when the text is rejected; the caller then stops with a usage error, so the
// value is never used.
bool ParseProbability(const QString& text, double& p) {
    bool ok = false;
    p = text.toDouble(&ok);
    return ok && p >= 0.0 && p <= 1.0;
}

} // namespace

std::optional<int> ParseLmt9Options(const QStringList& arguments, Lmt9Options& o) {
    CommandLine line(
        QStringLiteral("lmtsim lmt9"),
        QStringLiteral("The LMT9 limiter (or its display unit) on a pseudo-terminal. Prints "
                       "\"PTY <path>\" first, then serves until SIGTERM. Commands on standard "
                       "input change the device live; \"help\" lists them."));
    line.AddFlag(QStringLiteral("display"),
                 QStringLiteral("Simulate the display unit instead of the limiter."));
    line.AddValue(QStringLiteral("link"), QStringLiteral("PATH"),
                  QStringLiteral("Make PATH a symbolic link to the pseudo-terminal."));
    line.AddNumber(QStringLiteral("baud"), QStringLiteral("N"),
                   QStringLiteral("Pace the line both ways like N baud (0 = unpaced)."), 0, 4000000,
                   38400);
    line.AddNumber(
        QStringLiteral("days"), QStringLiteral("N"),
        QStringLiteral("Logged days of events and samples (0..%1).").arg(LogGenerator::MaxDays), 0,
        LogGenerator::MaxDays, 0);
    // The upper bound is 2^32 - 1, so the cast to uint32_t below never truncates.
    line.AddNumber(QStringLiteral("seed"), QStringLiteral("N"),
                   QStringLiteral("Seed of the log, the login challenges and the faults."), 0,
                   4294967295LL, 1);
    line.AddValue(QStringLiteral("drop"), QStringLiteral("P"),
                  QStringLiteral("Lose each frame (either way) with probability P."),
                  QStringLiteral("0"));
    line.AddValue(QStringLiteral("corrupt"), QStringLiteral("P"),
                  QStringLiteral("Spoil each frame (either way) with probability P."),
                  QStringLiteral("0"));
    line.AddValue(
        QStringLiteral("firmware"), QStringLiteral("VERSION"),
        QStringLiteral("Firmware version MAJOR.MINOR.BUILD[.SPC] (limiter 2.1.7, display 1.2.0)."));
    line.AddValue(
        QStringLiteral("serial"), QStringLiteral("N"),
        QStringLiteral("Serial number 0..16777214, or \"none\" (FF FF FF). Default 100234."));
    line.AddValue(
        QStringLiteral("clock"), QStringLiteral("TIME"),
        QStringLiteral("Device clock at start, yyyy-MM-ddTHH:mm:ss (standard time; default the "
                       "host's)."));
    line.AddValue(
        QStringLiteral("image-out"), QStringLiteral("PATH"),
        QStringLiteral("Save each uploaded firmware image to PATH (8192 little-endian 16-bit "
                       "words)."));
    line.AddNumber(QStringLiteral("answer-delay"), QStringLiteral("MS"),
                   QStringLiteral("Work MS milliseconds on each request between its ACK and "
                                  "the answer, one request at a time: the next is ACKed once "
                                  "the answer before it has left."),
                   0, 1000, 0);
    line.AddValue(QStringLiteral("trace"), QStringLiteral("FILE"),
                  QStringLiteral("Write a time-stamped record of both directions of the line to "
                                 "FILE: START_US END_US dev|pc HEX per run of bytes."));
    line.SetTrailer(ConsoleHelp());
    // A returned status means help, version or a usage error has already been printed, and the
    // caller exits with it.
    if (const auto rc = line.Parse(arguments))
        return rc;

    o.sim.display = line.IsSet(QStringLiteral("display"));
    o.link = line.Value(QStringLiteral("link"));
    o.baud = int(line.Number(QStringLiteral("baud")));
    o.sim.days = int(line.Number(QStringLiteral("days")));
    o.sim.seed = uint32_t(line.Number(QStringLiteral("seed")));
    // Both probabilities come as text with default 0, so they are parsed here; drop is checked
    // first, and a bad value in either one stops parsing.
    if (!ParseProbability(line.Value(QStringLiteral("drop")), o.sim.drop) ||
        !ParseProbability(line.Value(QStringLiteral("corrupt")), o.sim.corrupt))
        return line.UsageError(QStringLiteral("--drop, --corrupt: a probability 0..1 expected"));
    if (line.IsSet(QStringLiteral("firmware"))) {
        if (!ParseFirmware(line.Value(QStringLiteral("firmware")), o.sim.firmware))
            return line.UsageError(
                QStringLiteral("--firmware: MAJOR.MINOR.BUILD[.SPC] with numbers 0..255 expected"));
        o.sim.firmwareSet = true;
    }
    if (line.IsSet(QStringLiteral("serial"))) {
        const QString value = line.Value(QStringLiteral("serial"));
        if (value == QLatin1String("none")) {
            o.sim.serialNumber = NoSerialNumber;
        } else {
            bool ok = false;
            o.sim.serialNumber = value.toUInt(&ok);
            // toUInt rejects signs and non-digits. NoSerialNumber and above are refused because
            // that value is what "none" stands for.
            if (!ok || o.sim.serialNumber >= NoSerialNumber)
                return line.UsageError(
                    QStringLiteral("--serial: a number 0..16777214 or \"none\" expected"));
        }
    }
    if (line.IsSet(QStringLiteral("clock"))) {
        // Unparsable text gives an invalid QDateTime, and the isValid test catches it before the
        // year is checked.
        o.sim.clockStart = QDateTime::fromString(line.Value(QStringLiteral("clock")), Qt::ISODate);
        const int year = o.sim.clockStart.date().year();
        if (!o.sim.clockStart.isValid() || year < 2004 || year > 2034)
            return line.UsageError(
                QStringLiteral("--clock: yyyy-MM-ddTHH:mm:ss between 2004 and 2034 expected"));
    }
    // Empty when not given, which leaves image saving off; the same holds for trace below.
    o.sim.imageOut = line.Value(QStringLiteral("image-out"));
    o.trace = line.Value(QStringLiteral("trace"));
    o.sim.answerDelayMs = int(line.Number(QStringLiteral("answer-delay")));
    o.sim.noiseDb = 0.5; // a real microphone never reads steady; "noise" changes it
    return std::nullopt;
}

} // namespace lmt::sim
