#pragma once

#include <QString>
#include <QStringList>

namespace lmt::config {

// The serial library locks a port with a file "LCK..<name>" (the device's
// name below /dev, '/' as '_') in the first of a few lock folders, holding
// the owner's process id. A tool killed at the wrong moment leaves that file
// behind, empty or naming a process that is gone, and the port would stay
// "already opened" until the library deems the lock old (30 s). Such a lock
// is taken away; one whose owner runs is left.
class StalePortLock {
public:
    // The folders the serial library looks in, in its order.
    static QStringList LockFolders();
    // "LCK..pts_3" for "/dev/pts/3" or "pts/3".
    static QString LockFileName(const QString& port);

    // Removes the port's lock file in the first folder holding one when it is
    // stale: empty for longer than emptyGraceMs (an owner writes its id at
    // once), or naming a process that does not run. Returns the removed
    // file's path, empty when nothing was removed.
    static QString Remove(const QString& port, const QStringList& folders = LockFolders(),
                          int emptyGraceMs = 1000);
};

} // namespace lmt::config
