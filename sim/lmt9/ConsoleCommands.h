#pragma once

#include <QString>

namespace lmt::sim {

class Lmt9Simulator;

// One line typed on standard input, carried out on the simulator. Returns the
// reply to print (one or more lines): "OK ..." or "ERROR ...", the status, or
// the help text.
QString RunConsoleCommand(Lmt9Simulator& sim, const QString& line);

// The text of "help".
QString ConsoleHelp();

} // namespace lmt::sim
