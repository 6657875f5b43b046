#include <core/StalePortLock.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <signal.h>

namespace lmt::config {

QStringList StalePortLock::LockFolders() {
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/run/lock"),
            QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

QString StalePortLock::LockFileName(const QString& port) {
    QString name = port;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

QString StalePortLock::Remove(const QString& port, const QStringList& folders, int emptyGraceMs) {
    const QString name = LockFileName(port);
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // pid, program name and host, one a line; only the pid matters here.
        const QByteArray first = file.read(64).split('\n').value(0).trimmed();
        bool stale = false;
        if (first.isEmpty()) {
            stale = info.lastModified().msecsTo(QDateTime::currentDateTime()) > emptyGraceMs;
        } else {
            bool ok = false;
            const qint64 pid = first.toLongLong(&ok);
            stale = ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        }
        if (stale && QFile::remove(path))
            return path;
        return {};
    }
    return {};
}

} // namespace lmt::config
