#pragma once

#include <core/Server.h>

namespace lmt::server {

// lmtserver with its windows: creates the application, the engine on the
// computer's serial ports and all windows, starts the server and runs until
// the main window is closed (or SIGTERM). Returns the program's exit code.
int RunDesktop(int argc, char** argv, const ServerOptions& options, int logLevel);

} // namespace lmt::server
