#include "Options.h"

#include "ConsoleCommands.h"
#include "LogGenerator.h"

#include <QCommandLineParser>

namespace lmt::sim {

namespace {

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

bool ParseProbability(const QString& text, double& p) {
    bool ok = false;
    p = text.toDouble(&ok);
    return ok && p >= 0.0 && p <= 1.0;
}

} // namespace

ParseResult ParseLmt9Options(const QStringList& arguments, Lmt9Options& o, QString& text) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The LMT9 limiter (or its display unit) on a pseudo-terminal. Prints \"PTY <path>\" "
        "first, then serves until SIGTERM. Commands on standard input change the device "
        "live; \"help\" lists them."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption display(QStringLiteral("display"),
                                     QStringLiteral("Simulate the display unit instead of the limiter."));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Make PATH a symbolic link to the pseudo-terminal."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Pace output like a line at N baud (0 = unpaced)."),
                                  QStringLiteral("N"), QStringLiteral("38400"));
    const QCommandLineOption days(QStringLiteral("days"),
                                  QStringLiteral("Logged days of events and samples (0..64)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the log, the login challenges and the faults."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption drop(QStringLiteral("drop"),
                                  QStringLiteral("Lose each frame (either way) with probability P."),
                                  QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption corrupt(QStringLiteral("corrupt"),
                                     QStringLiteral("Spoil each frame (either way) with probability P."),
                                     QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("Firmware version MAJOR.MINOR.BUILD[.SPC] "
                                                     "(limiter 2.1.7, display 1.2.0)."),
                                      QStringLiteral("VERSION"));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Serial number 0..16777214, or \"none\" "
                                                   "(FF FF FF). Default 100234."),
                                    QStringLiteral("N"));
    const QCommandLineOption clock(QStringLiteral("clock"),
                                   QStringLiteral("Device clock at start, yyyy-MM-ddTHH:mm:ss "
                                                  "(standard time; default the host's)."),
                                   QStringLiteral("TIME"));
    const QCommandLineOption imageOut(QStringLiteral("image-out"),
                                      QStringLiteral("Save each uploaded firmware image to PATH "
                                                     "(8192 little-endian 16-bit words)."),
                                      QStringLiteral("PATH"));
    const QCommandLineOption answerDelay(QStringLiteral("answer-delay"),
                                        QStringLiteral("Answer a request MS milliseconds after "
                                                       "its ACK (0..1000, default 0)."),
                                        QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOptions({help, version, display, link, baud, days, seed, drop, corrupt, firmware,
                       serial, clock, imageOut, answerDelay});
    if (!parser.parse(arguments)) {
        text = parser.errorText();
        return ParseResult::Error;
    }
    if (parser.isSet(help)) {
        // The parser names the program after its first argument, "lmt9".
        text = parser.helpText().replace(QStringLiteral("Usage: lmt9"),
                                         QStringLiteral("Usage: lmtsim lmt9")) +
               QLatin1Char('\n') + ConsoleHelp();
        return ParseResult::Help;
    }
    if (parser.isSet(version)) {
        text = QStringLiteral("lmtsim lmt9 %1").arg(QStringLiteral(LMT_VERSION));
        return ParseResult::Version;
    }
    if (!parser.positionalArguments().isEmpty()) {
        text = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return ParseResult::Error;
    }
    bool ok = false;
    o.sim.display = parser.isSet(display);
    o.link = parser.value(link);
    o.baud = parser.value(baud).toInt(&ok);
    if (!ok || o.baud < 0 || o.baud > 4000000) {
        text = QStringLiteral("--baud: a number 0..4000000 expected");
        return ParseResult::Error;
    }
    o.sim.days = parser.value(days).toInt(&ok);
    if (!ok || o.sim.days < 0 || o.sim.days > LogGenerator::MaxDays) {
        text = QStringLiteral("--days: a number 0..%1 expected").arg(LogGenerator::MaxDays);
        return ParseResult::Error;
    }
    o.sim.seed = parser.value(seed).toUInt(&ok);
    if (!ok) {
        text = QStringLiteral("--seed: a number 0..4294967295 expected");
        return ParseResult::Error;
    }
    if (!ParseProbability(parser.value(drop), o.sim.drop) ||
        !ParseProbability(parser.value(corrupt), o.sim.corrupt)) {
        text = QStringLiteral("--drop, --corrupt: a probability 0..1 expected");
        return ParseResult::Error;
    }
    if (parser.isSet(firmware)) {
        if (!ParseFirmware(parser.value(firmware), o.sim.firmware)) {
            text = QStringLiteral("--firmware: MAJOR.MINOR.BUILD[.SPC] with numbers 0..255 expected");
            return ParseResult::Error;
        }
        o.sim.firmwareSet = true;
    }
    if (parser.isSet(serial)) {
        const QString value = parser.value(serial);
        if (value == QLatin1String("none")) {
            o.sim.serialNumber = NoSerialNumber;
        } else {
            o.sim.serialNumber = value.toUInt(&ok);
            if (!ok || o.sim.serialNumber >= NoSerialNumber) {
                text = QStringLiteral("--serial: a number 0..16777214 or \"none\" expected");
                return ParseResult::Error;
            }
        }
    }
    if (parser.isSet(clock)) {
        o.sim.clockStart = QDateTime::fromString(parser.value(clock), Qt::ISODate);
        const int year = o.sim.clockStart.date().year();
        if (!o.sim.clockStart.isValid() || year < 2004 || year > 2034) {
            text = QStringLiteral("--clock: yyyy-MM-ddTHH:mm:ss between 2004 and 2034 expected");
            return ParseResult::Error;
        }
    }
    o.sim.imageOut = parser.value(imageOut);
    o.sim.answerDelayMs = parser.value(answerDelay).toInt(&ok);
    if (!ok || o.sim.answerDelayMs < 0 || o.sim.answerDelayMs > 1000) {
        text = QStringLiteral("--answer-delay: a number 0..1000 expected");
        return ParseResult::Error;
    }
    return ParseResult::Run;
}

} // namespace lmt::sim
