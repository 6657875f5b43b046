#pragma once

#include <lmt9/Lmt9Simulator.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace lmt::sim {

struct Lmt9Options {
    SimConfig sim;
    QString link;     // symlink to the pseudo-terminal, or empty
    int baud = 38400; // 0: unpaced
    QString trace;    // time-stamped record of both directions, or empty
};

// Parses the arguments after "lmtsim" (the first is "lmt9"). std::nullopt:
// run; otherwise the exit status after --help, --version or a usage error,
// which has been printed.
std::optional<int> ParseLmt9Options(const QStringList& arguments, Lmt9Options& options);

} // namespace lmt::sim
