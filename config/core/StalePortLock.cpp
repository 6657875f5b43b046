#include <core/StalePortLock.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmt::config {

namespace {

// A lock file is a process id and perhaps a program and host name; anything
// longer is not looked at.
constexpr int LockReadLimit = 128;
// "%10d": more digits than a process id ever has are not one.
constexpr int MaxPidDigits = 10;
// Process ids stay below the kernel's largest pid_max, 2^22; four bytes that
// make a greater number are text, not a binary id.
constexpr qint64 PidLimit = 4194304;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

qint64 AgeMs(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 ms = qint64(now.tv_sec - st.st_mtim.tv_sec) * 1000 +
                      (qint64(now.tv_nsec) - qint64(st.st_mtim.tv_nsec)) / 1000000;
    return ms < 0 ? -ms : ms; // a clock set back must not keep an empty lock for ever
}

PortLock Refuse(PortLock lock, const QString& why) {
    lock.Outcome = PortLock::State::Refused;
    lock.Reason =
        QStringLiteral("The port's lock file %1 %2; remove it if no program uses the port.")
            .arg(lock.Path, why);
    return lock;
}

} // namespace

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

QString StalePortLock::LockFolder() {
    for (const QString& folder : LockFolders()) {
        const QFileInfo info(folder);
        if (info.isReadable() && info.isWritable())
            return folder;
    }
    return {};
}

QString StalePortLock::LockFileName(const QString& port) {
    QString name = port;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

qint64 StalePortLock::ParseOwner(const QByteArray& bytes) {
    // Text: blanks, the digits, then the end of the line or of the file.
    qsizetype i = 0;
    while (i < bytes.size() && IsBlank(bytes[i]))
        ++i;
    const qsizetype first = i;
    qint64 pid = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - first < MaxPidDigits)
        pid = pid * 10 + (bytes[i++] - '0');
    const bool ended =
        i == bytes.size() || bytes[i] == '\n' || bytes[i] == '\r' || IsBlank(bytes[i]);
    if (i > first && ended)
        return pid > 0 && pid <= INT_MAX ? pid : 0;
    // Binary: the id as a 4-byte int and nothing else.
    if (bytes.size() == 4) {
        std::int32_t binary = 0;
        std::memcpy(&binary, bytes.constData(), sizeof binary);
        return binary > 0 && binary <= PidLimit ? binary : 0;
    }
    return 0;
}

PortLock StalePortLock::Clear(const QString& port, const QString& folder, int emptyGraceMs) {
    PortLock lock;
    if (folder.isEmpty())
        return lock; // no folder to lock in: the serial library says so itself
    lock.Path = QDir(folder).filePath(LockFileName(port));
    const QByteArray path = QFile::encodeName(lock.Path);

    // Not following a link, and not waiting for a writer should it be a FIFO.
    const int fd =
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return lock;
        if (error == ELOOP)
            return Refuse(lock, QStringLiteral("is a symbolic link"));
        return Refuse(lock, QStringLiteral("cannot be read (%1)").arg(qt_error_string(error)));
    }
    struct stat judged {};
    const bool regular = ::fstat(fd, &judged) == 0 && S_ISREG(judged.st_mode);
    char buffer[LockReadLimit];
    const ssize_t n = regular ? ::read(fd, buffer, sizeof buffer) : -1;
    const int readError = errno;
    ::close(fd);
    if (!regular)
        return Refuse(lock, QStringLiteral("is not a regular file"));
    if (n < 0)
        return Refuse(lock, QStringLiteral("cannot be read (%1)").arg(qt_error_string(readError)));

    bool stale = false;
    if (n == 0) {
        stale = AgeMs(judged) > emptyGraceMs;
    } else {
        lock.Pid = ParseOwner(QByteArray(buffer, n));
        if (lock.Pid == 0)
            return Refuse(lock, QStringLiteral("names no process"));
        // A process of another user answers EPERM: it runs, and owns the port.
        stale = ::kill(pid_t(lock.Pid), 0) == -1 && errno == ESRCH;
    }
    if (!stale) {
        lock.Outcome = PortLock::State::Held;
        return lock;
    }

    // Only the file judged is removed: one put there since belongs to a new owner.
    struct stat now {};
    if (::lstat(path.constData(), &now) != 0) {
        if (errno == ENOENT)
            return lock;
        return Refuse(lock, QStringLiteral("cannot be read (%1)").arg(qt_error_string(errno)));
    }
    if (now.st_dev != judged.st_dev || now.st_ino != judged.st_ino) {
        lock.Outcome = PortLock::State::Held;
        return lock;
    }
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return Refuse(lock,
                      QStringLiteral("names a process that is gone but cannot be removed (%1)")
                          .arg(qt_error_string(errno)));
    lock.Outcome = PortLock::State::Removed;
    return lock;
}

} // namespace lmt::config
