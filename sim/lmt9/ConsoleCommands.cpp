/*
 * Interprets operator console lines for the lmt9 simulator and returns a reply text starting OK or
 * ERROR; a blank line gets an empty one. RunConsoleCommand splits the line into words and handles
 * the commands that take no argument. It then checks that the remaining commands have exactly one
 * argument before calling the simulator's setters. dump and the acoustic commands go through the
 * two helpers in the anonymous namespace.
 */
#include "ConsoleCommands.h"

#include <lmt9/FrontDisplay.h>
#include <lmt9/Lmt9Simulator.h>
#include <lmt9/MemoryLayout.h>

#include "Commands.h"

#include <QStringList>

#include <cmath>

namespace lmt::sim {

// The ranges given here are the ones the handlers below check; nack-next, checked as 0..1000, has
// none listed.
QString ConsoleHelp() {
    return QStringLiteral(
        "Commands:\n"
        "  silent on|off       stop answering (and reading) the line, or talk again\n"
        "  nack-next N         answer the next N good frames with NACK\n"
        "  mic DBA             the sound level the microphone hears now (30..150)\n"
        "  input DB            the mixer's level at the limiter's input (-40..20)\n"
        "  room DB             the level the microphone hears at 0 dB input and\n"
        "                      0 dB output: amplifiers and room (0..160)\n"
        "  noise DB            peak noise on the microphone readings (0..5)\n"
        "  cover open|closed   open or close the limiter's cover (opening latches a mute)\n"
        "  unplug SECONDS      pull the cable for 1..3600 seconds, then power up again\n"
        "  status              device, line, link counters, bootloader and clock\n"
        "  display             what the limiter's front display shows, in the language\n"
        "                      written to it: code, today, level, days and the seven words\n"
        "  dump MEMORY ADDRESS COUNT\n"
        "                      the bytes of internal, external or nvram from ADDRESS\n"
        "                      (decimal or 0x hex), COUNT 1..4096, in hex\n"
        "  help                this list");
}

namespace {

// "dump MEMORY ADDRESS COUNT": 16 bytes a line, each line led by its address.
QString DumpMemory(const MemoryImage& memory, const QStringList& args) {
    const QString usage =
        QStringLiteral("ERROR usage: dump internal|external|nvram ADDRESS COUNT (COUNT 1..4096)");
    if (args.size() != 3)
        return usage;
    const QString which = args[0].toLower();
    bool okAddress = false;
    bool okCount = false;
    // Base 0 follows C: 0x means hex, a leading 0 means octal, and anything else is decimal.
    const qint64 address = args[1].toLongLong(&okAddress, 0);
    const int count = args[2].toInt(&okCount, 0);
    // Size stays 0 for an unknown memory name, which the check below turns into the usage text.
    qint64 size = 0;
    if (which == QLatin1String("internal"))
        size = layout::InternalSize;
    else if (which == QLatin1String("external"))
        size = layout::ExternalSize;
    else if (which == QLatin1String("nvram"))
        size = layout::NvramSize;
    // The whole range must fit: count bytes starting at address must end at or before size.
    if (size == 0 || !okAddress || !okCount || count < 1 || count > 4096 || address < 0 ||
        address + count > size)
        return usage;
    // External memory is read through its own accessor; internal and nvram go through Read one
    // byte at a time, with a 16-bit address.
    const auto byteAt = [&](qint64 a) -> uint8_t {
        if (which == QLatin1String("external"))
            return memory.External(int(a));
        uint8_t b = 0;
        const uint8_t bank = which == QLatin1String("internal") ? Bank::Internal : Bank::Nvram;
        memory.Read(bank, uint16_t(a), 1, &b);
        return b;
    };
    QString out = QStringLiteral("OK dump %1 0x%2 %3")
                      .arg(which)
                      .arg(address, 6, 16, QLatin1Char('0'))
                      .arg(count);
    for (qint64 a = address; a < address + count; ++a) {
        // Starts a new line every 16 bytes counted from the start address, not from an aligned
        // one. From 0x10 with count 20, the lines start at 000010 and 000020, and the second holds
        // four bytes.
        if ((a - address) % 16 == 0)
            out += QStringLiteral("\n%1:").arg(a, 6, 16, QLatin1Char('0'));
        out += QStringLiteral(" %1").arg(byteAt(a), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// "input DB", "room DB", "noise DB": the limiter's acoustic surroundings.
QString Acoustics(Lmt9Simulator& sim, const QString& command, const QString& arg) {
    // This is checked before the value, so a unit without a limiter input refuses even a valid
    // level.
    if (!sim.Limiter())
        return QStringLiteral("ERROR the display unit has no limiter input");
    bool ok = false;
    const double db = arg.toDouble(&ok);
    LimiterStatus& status = sim.Status();
    if (command == QLatin1String("input")) {
        if (!ok || db < -40 || db > 20)
            return QStringLiteral("ERROR usage: input DB (-40..20)");
        // Input level and room gain go through the limiter status; noise is set directly on its
        // acoustic model.
        status.SetInputLevel(db);
    } else if (command == QLatin1String("room")) {
        if (!ok || db < 0 || db > 160)
            return QStringLiteral("ERROR usage: room DB (0..160)");
        status.SetRoomGain(db);
    } else {
        if (!ok || db < 0 || db > 5)
            return QStringLiteral("ERROR usage: noise DB (0..5)");
        status.Acoustics().SetNoise(db);
    }
    // Echoes the parsed number, so an argument of 1e1 comes back as 10.
    return QStringLiteral("OK %1 %2").arg(command).arg(db);
}

} // namespace

QString RunConsoleCommand(Lmt9Simulator& sim, const QString& line) {
    // simplified collapses runs of whitespace, so tabs and doubled spaces still split into single
    // words.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString command = words[0].toLower();
    // The argument is lowercased too, so ON and Open are accepted; the unknown-command reply still
    // quotes the word as typed.
    const QString arg = words.size() > 1 ? words[1].toLower() : QString();
    const auto error = [&](const QString& usage) {
        return QStringLiteral("ERROR usage: ") + usage;
    };
    if (command == QLatin1String("help"))
        return ConsoleHelp();
    if (command == QLatin1String("status"))
        return sim.StatusText();
    if (command == QLatin1String("dump"))
        return DumpMemory(sim.Memory(), words.mid(1));
    if (command == QLatin1String("display")) {
        if (!sim.Limiter())
            return QStringLiteral("ERROR the display unit shows no limiter texts");
        // Rounds the measured level to whole dB for FrontDisplayText, so 94.5 becomes 95.
        const auto level = int(std::lround(sim.Status().Compute().measured));
        return QStringLiteral("OK ") + FrontDisplayText(sim.Memory(), level);
    }
    // Built once; each name in this list takes exactly one argument and has a branch below.
    static const QStringList withArgument = {QStringLiteral("silent"), QStringLiteral("nack-next"),
                                             QStringLiteral("mic"),    QStringLiteral("cover"),
                                             QStringLiteral("unplug"), QStringLiteral("input"),
                                             QStringLiteral("room"),   QStringLiteral("noise")};
    if (!withArgument.contains(command))
        return QStringLiteral("ERROR unknown command '%1' (try help)").arg(words[0]);
    // Extra words count too, so "mic 90 loud" is refused rather than read as mic 90.
    if (words.size() != 2)
        return QStringLiteral("ERROR %1 needs one argument (try help)").arg(command);
    bool ok = false;
    if (command == QLatin1String("silent")) {
        if (arg != QLatin1String("on") && arg != QLatin1String("off"))
            return error(QStringLiteral("silent on|off"));
        sim.SetSilent(arg == QLatin1String("on"));
        return QStringLiteral("OK silent ") + arg;
    }
    if (command == QLatin1String("nack-next")) {
        const int n = arg.toInt(&ok);
        // Accepts 0..1000; "nack-next 1.5" fails toInt and gets the usage text.
        if (!ok || n < 0 || n > 1000)
            return error(QStringLiteral("nack-next N (0..1000)"));
        sim.NackNext(n);
        return QStringLiteral("OK nack-next %1").arg(n);
    }
    if (command == QLatin1String("mic")) {
        const double db = arg.toDouble(&ok);
        if (!ok || db < 30 || db > 150)
            return error(QStringLiteral("mic DBA (30..150)"));
        sim.SetMicLevel(db);
        return QStringLiteral("OK mic %1").arg(db);
    }
    if (command == QLatin1String("input") || command == QLatin1String("room") ||
        command == QLatin1String("noise"))
        return Acoustics(sim, command, arg);
    if (command == QLatin1String("cover")) {
        if (arg != QLatin1String("open") && arg != QLatin1String("closed"))
            return error(QStringLiteral("cover open|closed"));
        // SetCoverOpen reports false for a unit without a cover, and that is answered as an error.
        if (!sim.SetCoverOpen(arg == QLatin1String("open")))
            return QStringLiteral("ERROR the display unit has no cover");
        return QStringLiteral("OK cover ") + arg;
    }
    if (command == QLatin1String("unplug")) {
        const int seconds = arg.toInt(&ok);
        if (!ok || seconds < 1 || seconds > 3600)
            return error(QStringLiteral("unplug SECONDS (1..3600)"));
        sim.Unplug(seconds);
        return QStringLiteral("OK unplug %1").arg(seconds);
    }
    // Every listed command returns above, so this line is reached only by a name added to
    // withArgument without a branch.
    return {};
}

} // namespace lmt::sim
