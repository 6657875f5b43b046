#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace lmt {
class SerialLine;
}

namespace lmt::server {

class MonitorHub;

// The list of serial ports the engine searches and the open port among them.
// Switching goes to the next port that opens, trying each port of the list
// at most once per round; when none opens, it tries again after retryMs
// (without a busy loop) until one does, reporting the failures of a round
// only the first time.
class PortSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int LinkBaud = 38400;

    PortSearch(SerialLine& line, MonitorHub& monitors, int retryMs, QObject* parent = nullptr);

    void SetPorts(const QStringList& ports);
    const QStringList& Ports() const { return ports_; }
    QString Current() const;

    // Start-up: opens the first port of the list that opens; errors are
    // swallowed. False when none opens.
    bool OpenFirst();
    // The next port after the current one that opens; false when none did
    // (a retry is then armed, and Opened follows once one opens).
    bool SwitchToNext();
    // Closes and opens the current port again at the given rate.
    bool Reopen(int baud);
    // Makes name the current port (it is added to the list when missing).
    void SetCurrent(const QString& name);
    bool Retrying() const { return retry_.isActive(); }
    void StopRetry() { retry_.stop(); }

Q_SIGNALS:
    void Opened(const QString& name);

private:
    bool TryOpen(int index, bool report);

    SerialLine& line_;
    MonitorHub& monitors_;
    QStringList ports_;
    int index_ = 0;
    bool quietRound_ = false;
    QTimer retry_;
};

} // namespace lmt::server
