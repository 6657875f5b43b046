#pragma once

#include <QString>

namespace lmt::sim {

class Lmt67Device;

// What the console changes besides the device.
struct Lmt67Console {
    int delayMs = 0;   // before every reply
    bool quit = false; // "quit" was typed
};

// One line typed on standard input, carried out on the device. Returns the
// reply to print (empty for an empty line).
QString RunLmt67ConsoleCommand(Lmt67Device& device, Lmt67Console& console, const QString& line);

// The commands, for --help and for a line it does not know.
QString Lmt67ConsoleHelp();

} // namespace lmt::sim
