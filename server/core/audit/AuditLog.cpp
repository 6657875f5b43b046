#include <core/audit/AuditLog.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace lmt::server {

namespace {

QString Errno(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Reads [offset, offset + length) of the file.
QByteArray ReadAt(int fd, qint64 offset, qint64 length) {
    QByteArray bytes(qsizetype(length), '\0');
    qint64 done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

// A new entry in the folder is only durable once the folder is.
void SyncFolderOf(const QString& path) {
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

AuditLog::AuditLog(QString path) : AuditLog(std::move(path), Options{}) {}

AuditLog::AuditLog(QString path, Options options)
    : path_(std::move(path)), options_(options), lastHash_(audit::GenesisHash) {}

AuditLog::~AuditLog() {
    Close();
}

QString AuditLog::RotatedName(const QString& path, int n) {
    return path + QLatin1Char('.') + QString::number(n);
}

QStringList AuditLog::Files(const QString& path, int keep) {
    QStringList files;
    for (int n = keep; n >= 1; --n)
        if (QFileInfo::exists(RotatedName(path, n)))
            files << RotatedName(path, n);
    if (QFileInfo::exists(path))
        files << path;
    return files;
}

AuditLog::TornLine AuditLog::TakeTornLine() {
    return std::exchange(torn_, TornLine{});
}

void AuditLog::Close() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock too
    fd_ = -1;
    size_ = -1;
}

void AuditLog::Unlock() {
    if (fd_ >= 0)
        ::flock(fd_, LOCK_UN);
}

// Opens the file (created 0600) and takes its lock. The lock belongs to the
// file the name stands for now: when another writer rotated it away while we
// waited, the new file is opened and locked instead.
bool AuditLog::OpenAndLock(QString* error) {
    const QByteArray name = QFile::encodeName(path_);
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (fd_ < 0) {
            // Read as well: the chain goes on from the file's last record.
            fd_ = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                         0600);
            if (fd_ < 0)
                return SetError(error, Errno(path_));
            struct stat st {};
            if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
                Close();
                return SetError(error, path_ + QStringLiteral(": not a regular file"));
            }
            // Only the server's user may read who did what.
            if ((st.st_mode & 0077) != 0)
                ::fchmod(fd_, 0600);
            if (st.st_size == 0)
                SyncFolderOf(path_);
            dev_ = st.st_dev;
            ino_ = st.st_ino;
            size_ = -1;
        }
        // Another writer holds the lock for one append (a write and an
        // fdatasync); waiting is bounded so the event loop is never held for
        // longer than that.
        QElapsedTimer waited;
        waited.start();
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                waited.elapsed() >= options_.lockWaitMs) {
                const QString text = errno == EWOULDBLOCK
                                         ? path_ + QStringLiteral(": locked by another writer")
                                         : Errno(path_);
                Close();
                return SetError(error, text);
            }
            const timespec pause{0, 2 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
        struct stat now {};
        if (::stat(name.constData(), &now) == 0 && now.st_dev == dev_ && now.st_ino == ino_)
            return true;
        Close(); // rotated or removed meanwhile: the name's file now
    }
    return SetError(error, path_ + QStringLiteral(": keeps changing under the writer"));
}

// The last record in the file (or, for an empty file, in the rotated one
// before it) gives the chain's next seq and prev.
bool AuditLog::SyncTail(QString* error) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return SetError(error, Errno(path_));
    if (size_ == qint64(st.st_size))
        return true;
    size_ = qint64(st.st_size);
    const qint64 ownSeq = std::exchange(lastSeq_, 0);
    const QString ownHash = std::exchange(lastHash_, audit::GenesisHash);
    if (size_ > 0)
        return LastRecordOf(fd_, size_, true, error);
    const int previous =
        ::open(QFile::encodeName(RotatedName(path_, 1)).constData(), O_RDONLY | O_CLOEXEC);
    if (previous < 0) {
        // The very first record; or the file was removed under a running
        // writer, whose chain then goes on (the numbers show what is missing).
        lastSeq_ = ownSeq;
        lastHash_ = ownHash;
        return true;
    }
    struct stat pst {};
    bool ok = true;
    if (::fstat(previous, &pst) == 0 && pst.st_size > 0)
        ok = LastRecordOf(previous, qint64(pst.st_size), false, error);
    ::close(previous);
    return ok;
}

bool AuditLog::LastRecordOf(int fd, qint64 size, bool cutTornTail, QString* error) {
    const qint64 window = std::min<qint64>(size, 2 * audit::MaxLineBytes + 2);
    QByteArray tail = ReadAt(fd, size - window, window);
    if (tail.size() != window)
        return SetError(error, Errno(path_));
    if (!tail.endsWith('\n')) {
        const qsizetype lastEnd = tail.lastIndexOf('\n');
        const qint64 fragment = tail.size() - (lastEnd + 1);
        if (!cutTornTail || fragment > audit::MaxLineBytes || (lastEnd < 0 && size > window)) {
            // Not a record cut short: no chain to continue; the verifier
            // names the line.
            if (cutTornTail && !WriteAll("\n"))
                return SetError(error, Errno(path_));
            if (cutTornTail)
                size_ += 1;
            return true;
        }
        // A record the program was killed while writing: it never counted,
        // and what it described was held back. It goes, and is reported.
        torn_.bytes = fragment;
        torn_.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(tail.mid(lastEnd + 1), QCryptographicHash::Sha256).toHex());
        size_ -= fragment;
        if (::ftruncate(fd, off_t(size_)) != 0 || ::fdatasync(fd) != 0)
            return SetError(error, Errno(path_));
        tail.truncate(lastEnd + 1);
        if (tail.isEmpty())
            return true;
    }
    tail.chop(1);
    const QByteArray line = tail.mid(tail.lastIndexOf('\n') + 1);
    if (const auto parsed = audit::ParseLine(line)) {
        lastSeq_ = parsed->record.seq;
        lastHash_ = parsed->record.hash;
    }
    return true;
}

bool AuditLog::Rotate(QString* error) {
    QFile::remove(RotatedName(path_, options_.keep));
    for (int n = options_.keep - 1; n >= 1; --n) {
        const QString from = RotatedName(path_, n);
        if (QFileInfo::exists(from) && !QFile::rename(from, RotatedName(path_, n + 1)))
            return SetError(error, QStringLiteral("cannot rename ") + from);
    }
    if (::rename(QFile::encodeName(path_).constData(),
                 QFile::encodeName(RotatedName(path_, 1)).constData()) != 0)
        return SetError(error, Errno(path_));
    SyncFolderOf(path_);
    Close();
    return true;
}

bool AuditLog::WriteAll(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

bool AuditLog::Append(AuditRecord& record, QString* error) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!OpenAndLock(error))
            return false;
        if (!SyncTail(error)) {
            Close();
            return false;
        }
        record.seq = lastSeq_ + 1;
        record.prev = lastHash_;
        audit::Seal(record);
        const QByteArray bytes = record.line + '\n';
        if (size_ > 0 && size_ + bytes.size() > options_.rotateBytes) {
            if (!Rotate(error)) {
                Unlock();
                return false;
            }
            continue; // seal again against the new file (another writer may have begun it)
        }
        if (!WriteAll(bytes) || ::fdatasync(fd_) != 0) {
            const QString text = Errno(path_);
            // Nothing half-written stays: the next record must follow a whole line.
            if (::ftruncate(fd_, off_t(size_)) != 0)
                size_ = -1;
            Unlock();
            return SetError(error, text);
        }
        size_ += bytes.size();
        lastSeq_ = record.seq;
        lastHash_ = record.hash;
        Unlock();
        return true;
    }
    return SetError(error, path_ + QStringLiteral(": rotated under the writer"));
}

} // namespace lmt::server
