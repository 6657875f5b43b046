/*
 * Sends each monitor line at or below the chosen level to the line output, as its level, a space
 * and the text the hub shows for it.
 */
#include "HeadlessConsole.h"

#include <core/LineOutput.h>

namespace lmt::server {

HeadlessConsole::HeadlessConsole(MonitorHub& monitors, int level, LineOutput& out, QObject* parent)
    : QObject(parent), monitors_(monitors), level_(level), out_(out) {
    monitors_.SetNetworkLevel(level);
    connect(&monitors_, &MonitorHub::LineAdded, this, &HeadlessConsole::OnLine);
}

QByteArray HeadlessConsole::DroppedNote(qint64 dropped) {
    return "0 ! " + QByteArray::number(dropped) +
           " monitor lines dropped: standard output was not read";
}

void HeadlessConsole::OnLine(MonitorKind, int level, const QString& raw) {
    // With a chosen level of 2, lines of level 3 or more are skipped.
    if (level > level_)
        return;
    out_.WriteLine((QString::number(level) + QLatin1Char(' ') + monitors_.Shown(raw)).toUtf8());
}

} // namespace lmt::server
