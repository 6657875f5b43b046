#pragma once

#include "Lmt9Simulator.h"

#include <QString>
#include <QStringList>

namespace lmt::sim {

struct Lmt9Options {
    SimConfig sim;
    QString link;      // symlink to the pseudo-terminal, or empty
    int baud = 38400;  // 0: unpaced
};

enum class ParseResult { Run, Help, Version, Error };

// Parses the arguments after "lmtsim" (the first is "lmt9"). On Help and
// Version `text` is what to print; on Error it is the message.
ParseResult ParseLmt9Options(const QStringList& arguments, Lmt9Options& options, QString& text);

} // namespace lmt::sim
