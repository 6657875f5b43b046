#pragma once

#include <core/audit/AuditRecord.h>

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace lmt::server {

// The append-only file of the audit trail. Each Append writes one record as
// one line and returns only once the line is on the disk (fdatasync), so a
// caller can hold back what the record describes until it is recorded. A
// record is written whole or not at all: a failed write is cut off again.
//
// The chain runs on from the last record in the file: it is read again
// whenever the file is not as this writer left it (another process with the
// same folder appended, or a rotation), under an exclusive lock held for each
// append. A torn last line (the program was killed while writing it) is cut
// off before the next record and reported through TakeTornLine.
//
// At RotateBytes the file becomes LMT9Audit.log.1 (.1 becomes .2 ... .9 is
// dropped) and a new file begins; its first record carries the last hash of
// the one before, so the chain runs across the files.
//
// Not a QSaveFile: records are added to the end of a file that must never be
// rewritten as a whole.
class AuditLog {
public:
    struct Options {
        qint64 rotateBytes = 10 * 1024 * 1024;
        int keep = 9;          // rotated files kept: .1 .. .keep
        int lockWaitMs = 1000; // another writer holds the lock for one append at most
    };

    explicit AuditLog(QString path);
    AuditLog(QString path, Options options);
    ~AuditLog();
    AuditLog(const AuditLog&) = delete;
    AuditLog& operator=(const AuditLog&) = delete;

    const QString& Path() const { return path_; }

    // Sets seq, prev, hash and line, writes the line and flushes it to disk.
    // False, with the reason in *error, when it is not on disk; the file is
    // then as before.
    bool Append(AuditRecord& record, QString* error = nullptr);

    // A torn last line that was cut off before the last append: its length
    // in bytes and SHA-256 (0 and empty when there was none). Cleared by asking.
    struct TornLine {
        qint64 bytes = 0;
        QString sha256;
    };
    TornLine TakeTornLine();

    // The files of the log at `path` that exist, oldest first: path.9 .. path.1, path.
    static QStringList Files(const QString& path, int keep = 9);
    static QString RotatedName(const QString& path, int n);

private:
    bool OpenAndLock(QString* error);
    void Unlock();
    void Close();
    bool SyncTail(QString* error);
    bool LastRecordOf(int fd, qint64 size, bool cutTornTail, QString* error);
    bool Rotate(QString* error);
    bool WriteAll(const QByteArray& bytes);

    QString path_;
    Options options_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    qint64 size_ = -1; // the file's size as this writer left it; -1: to be read
    qint64 lastSeq_ = 0;
    QString lastHash_;
    TornLine torn_;
};

} // namespace lmt::server
