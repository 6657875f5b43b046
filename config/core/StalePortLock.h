#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lmt::config {

// What a port's lock file says before the port is opened.
struct PortLock {
    enum class State {
        Free,    // no lock file
        Removed, // a stale lock (its owner is gone) was taken away
        Held,    // a running process owns the port (or its owner is still writing the file)
        Refused, // a lock that cannot be judged safely; Reason says why
    };
    State Outcome = State::Free;
    QString Path;   // the lock file looked at
    qint64 Pid = 0; // the owner named in it, 0 when none
    QString Reason; // for Refused: one sentence for the user
};

// The serial library locks a port with a file "LCK..<name>" (the device's
// name below /dev, '/' as '_') in the first lock folder it may write,
// normally the world-writable /run/lock, where any user's program, or a
// hostile one, may have put a file of that name first. The library itself
// deletes a foreign lock whose owner still runs, and blocks for ever on a
// FIFO planted there, so the lock is judged here before the port is opened:
// without following links and without waiting, only a regular file is read,
// and only a lock whose owner is gone is removed.
class StalePortLock {
public:
    // The folders the serial library chooses from, in its order.
    static QStringList LockFolders();
    // The one it uses: the first it may read and write.
    static QString LockFolder();
    // "LCK..pts_3" for "/dev/pts/3" or "pts/3".
    static QString LockFileName(const QString& port);

    // The owner's process id in a lock file's bytes: text (the UUCP/HDB form
    // "%10d\n", or the library's own "pid\nprogram\nhost\n") or a binary
    // 4-byte int in the machine's order (up to 2^22, the largest pid_max).
    // 0 when the bytes name no process.
    static qint64 ParseOwner(const QByteArray& bytes);

    // Judges the lock of `port` in `folder` and removes it when stale: empty
    // for longer than emptyGraceMs (an owner writes its id at once), or
    // naming a process that does not exist. Never blocks.
    static PortLock Clear(const QString& port, const QString& folder = LockFolder(),
                          int emptyGraceMs = 1000);
};

} // namespace lmt::config
