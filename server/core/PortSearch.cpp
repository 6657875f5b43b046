/*
 * Walks a list of serial port names, opening ports through SerialLine and reporting failures to
 * the serial monitor. SwitchToNext tries each port once per round. When none opens, it arms a
 * single-shot timer whose timeout calls SwitchToNext again. quietRound_ silences reports after the
 * first failed round until some port opens.
 */
#include "PortSearch.h"

#include "SerialLine.h"
#include <core/MonitorHub.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPorts, "lmt.server.ports")

namespace lmt::server {

PortSearch::PortSearch(SerialLine& line, MonitorHub& monitors, int retryMs, QObject* parent)
    : QObject(parent), line_(line), monitors_(monitors) {
    retry_.setSingleShot(true);
    retry_.setInterval(retryMs);
    connect(&retry_, &QTimer::timeout, this, [this] { SwitchToNext(); });
}

void PortSearch::SetPorts(const QStringList& ports) {
    ports_ = ports;
    // A new list starts again at its first port.
    index_ = 0;
}

QString PortSearch::Current() const {
    return (index_ >= 0 && index_ < ports_.size()) ? ports_[index_] : QString();
}

void PortSearch::SetCurrent(const QString& name) {
    int i = int(ports_.indexOf(name));
    if (i < 0) {
        ports_ << name;
        i = int(ports_.size()) - 1;
    }
    index_ = i;
}

bool PortSearch::TryOpen(int index, bool report) {
    // The open port is closed first, so a failed open leaves no port open.
    line_.Close();
    const QString& name = ports_[index];
    if (line_.Open(name, LinkBaud)) {
        index_ = index;
        line_.Clear();
        return true;
    }
    if (report)
        monitors_.AddSerialLine(1, name + QStringLiteral(": ") + line_.ErrorString());
    qCDebug(lcPorts) << "cannot open" << name << line_.ErrorString();
    return false;
}

bool PortSearch::OpenFirst() {
    for (int i = 0; i < ports_.size(); ++i)
        if (TryOpen(i, false))
            return true;
    return false;
}

bool PortSearch::SwitchToNext() {
    retry_.stop();
    const int n = int(ports_.size());
    if (n == 0)
        return false;
    for (int k = 1; k <= n; ++k) {
        // The round starts after the current port and ends with the current one: with 3 ports and
        // index 1 the order is 2, 0, 1.
        const int i = (index_ + k) % n;
        if (TryOpen(i, !quietRound_)) {
            // A success ends quiet mode, so the next failed round is reported again.
            quietRound_ = false;
            monitors_.AddSerialLine(0, QStringLiteral("Switched to port ") + ports_[i]);
            Q_EMIT Opened(ports_[i]);
            return true;
        }
    }
    // No port opens now: look again later, quietly, until one does.
    quietRound_ = true;
    retry_.start();
    return false;
}

bool PortSearch::Reopen(int baud) {
    const QString name = Current();
    line_.Close();
    // An empty list, or an index out of range, gives an empty name and false, with the line
    // already closed.
    if (name.isEmpty() || !line_.Open(name, baud))
        return false;
    line_.Clear();
    return true;
}

} // namespace lmt::server
