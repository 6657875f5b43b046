#pragma once

#include "TerminationSignals.h"
#include <core/MonitorHub.h>

#include <QObject>

namespace lmt::server {

class LineOutput;

// The monitors of lmtserver --headless: every line whose level is at most
// the chosen level goes to the output (standard output) as "LEVEL TEXT",
// translated as the monitor windows translate it. The output never blocks:
// when nobody reads it, lines are dropped and counted.
class HeadlessConsole : public QObject {
    Q_OBJECT
public:
    HeadlessConsole(MonitorHub& monitors, int level, LineOutput& out, QObject* parent = nullptr);

    // "0 N monitor lines dropped: ..." once the output drains again.
    static QByteArray DroppedNote(qint64 dropped);

private:
    void OnLine(MonitorKind kind, int level, const QString& raw);

    MonitorHub& monitors_;
    int level_;
    LineOutput& out_;
};

// SIGINT and SIGTERM as a Qt signal (Requested), delivered on the event loop.
using ShutdownSignals = lmt::TerminationSignals;

} // namespace lmt::server
