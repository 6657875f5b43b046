#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace lmt::server {

// Lines to standard output (or another descriptor) that never block the
// event loop: what the reader does not take waits in a bounded backlog and
// goes out when the descriptor can take it. Lines that do not fit in the
// backlog are dropped and counted, and once the backlog has drained one
// more line says how many. A descriptor that fails for good (the reader is
// gone) takes nothing more.
//
// Pipes and terminals are written through a descriptor of their own opened
// non-blocking, so the descriptor the program shares with its parent keeps
// its mode; a socket is switched to non-blocking and back on destruction.
class LineOutput : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultBacklog = 1024 * 1024;
    // The line that says how many lines were dropped.
    using DroppedNote = std::function<QByteArray(qint64 dropped)>;

    explicit LineOutput(int fd, qint64 maxBacklog = DefaultBacklog, DroppedNote note = {},
                        QObject* parent = nullptr);
    ~LineOutput() override;

    // Queues the line (a line end is added) and writes what the descriptor takes.
    void WriteLine(const QByteArray& line);

    qint64 Backlog() const { return backlog_.size(); }
    qint64 DroppedLines() const { return droppedTotal_; }

private:
    void Flush();

    int fd_ = -1;
    bool ownFd_ = false;
    int restoreFlags_ = -1;
    qint64 maxBacklog_;
    DroppedNote note_;
    QByteArray backlog_;
    qint64 droppedUnreported_ = 0;
    qint64 droppedTotal_ = 0;
    bool broken_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace lmt::server
