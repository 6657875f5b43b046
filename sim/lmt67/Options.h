#pragma once

#include <QString>

#include <optional>

namespace lmt::sim {

struct Lmt67Options {
    QString link;    // symlink to the pseudo-terminal, or empty
    int baud = 300;  // 0: unpaced
    QString faults;  // KIND[:COMMAND],... (checked)
    int delayMs = 0; // before every reply
    int status = 0;  // the identification's status digit
    int model = 7;   // 6 or 7
};

// Parses the arguments after "lmtsim" (the first is "lmt67"). std::nullopt:
// run; otherwise the exit status after --help, --version or a usage error,
// which has been printed.
std::optional<int> ParseLmt67Options(int argc, char** argv, Lmt67Options& options);

} // namespace lmt::sim
