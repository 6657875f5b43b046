#pragma once

#include "MonitorHub.h"
#include "TerminationSignals.h"

#include <QObject>

#include <cstdio>

namespace lmt::server {

// The monitors of lmtserver --headless: every line whose level is at most
// the chosen level goes to standard output as "LEVEL TEXT", translated as
// the monitor windows translate it.
class HeadlessConsole : public QObject {
    Q_OBJECT
public:
    HeadlessConsole(MonitorHub& monitors, int level, FILE* out = stdout, QObject* parent = nullptr);

private:
    void OnLine(MonitorKind kind, int level, const QString& raw);

    MonitorHub& monitors_;
    int level_;
    FILE* out_;
};

// SIGINT and SIGTERM as a Qt signal (Requested), delivered on the event loop.
using ShutdownSignals = lmt::TerminationSignals;

} // namespace lmt::server
