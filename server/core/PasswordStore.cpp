/*
 * Keeps the two password lists in memory and in a file of fixed-length enciphered records.
 * LoadBytes checks the header record, then reads records in steps of RecordLength and sorts
 * entries by their 'R' or 'W' prefix. Save builds all 21 records with EncodePassword and takes the
 * lists over only after the file is committed. Lookups compare bytes exactly against the loaded
 * entries.
 */
#include "PasswordStore.h"

#include "Cipher.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcPasswords, "lmt.server.passwords")

namespace lmt::server {

const char* const PasswordStore::Header = "LUMOR LMT9 Server password file";

namespace {
// A written file has 21 records; reading stops long after that, whatever
// the file holds.
constexpr qint64 kMaxFileBytes = 64 * 1024;

// Cuts to MaxLength bytes after the Latin-1 conversion, the same limit LoadBytes keeps.
QByteArray Cut(const QString& entry) {
    return entry.toLatin1().left(PasswordStore::MaxLength);
}

QStringList Texts(const QList<QByteArray>& list) {
    QStringList out;
    for (const QByteArray& e : list)
        if (!e.isEmpty())
            out << QString::fromLatin1(e);
    return out;
}

bool Contains(const QList<QByteArray>& list, const QByteArray& password) {
    // An empty password never matches, so the empty padding entries of a saved file grant nothing.
    if (password.isEmpty())
        return false;
    for (const QByteArray& e : list)
        if (!e.isEmpty() && e == password)
            return true;
    return false;
}
} // namespace

void PasswordStore::Load(const QString& path) {
    readOnly_.clear();
    readWrite_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // At most kMaxFileBytes are read, so a huge file cannot make the load grow without bound.
    LoadBytes(file.read(kMaxFileBytes));
    if (readOnly_.isEmpty() && readWrite_.isEmpty())
        qCInfo(lcPasswords) << path << "holds no passwords";
}

void PasswordStore::LoadBytes(const QByteArray& bytes) {
    readOnly_.clear();
    readWrite_.clear();
    // Each byte becomes one character, so record positions in the text equal byte offsets.
    const QString all = QString::fromLatin1(bytes.left(kMaxFileBytes));
    QByteArray text;
    if (!ExtractData(all.left(RecordLength), text) || text != Header)
        return;
    // The loop has no other end: it stops at the first record ExtractData rejects.
    for (qsizetype pos = RecordLength;; pos += RecordLength) {
        if (!ExtractData(all.mid(pos, RecordLength), text))
            break;
        if (text.isEmpty())
            continue;
        // The prefix letter picks the list. Records with another letter, and records beyond 10 per
        // list, are dropped.
        if (text.startsWith('R') && readOnly_.size() < Entries)
            readOnly_ << text.mid(1).left(MaxLength);
        else if (text.startsWith('W') && readWrite_.size() < Entries)
            readWrite_ << text.mid(1).left(MaxLength);
    }
}

bool PasswordStore::Save(const QString& path, const QStringList& readOnly,
                         const QStringList& readWrite, QString* error) {
    QList<QByteArray> ro, rw;
    // Both lists are padded with empty entries to exactly Entries each, so the file always holds
    // 21 records.
    for (int i = 0; i < Entries; ++i) {
        ro << (i < readOnly.size() ? Cut(readOnly[i]) : QByteArray());
        rw << (i < readWrite.size() ? Cut(readWrite[i]) : QByteArray());
    }
    QString out = EncodePassword(QByteArray(Header), PasswordStoreBlock);
    for (const QByteArray& e : ro)
        out += EncodePassword('R' + e, PasswordStoreBlock);
    for (const QByteArray& e : rw)
        out += EncodePassword('W' + e, PasswordStoreBlock);

    QSaveFile file(path);
    const QByteArray bytes = out.toLatin1();
    // Owner only (0600), whatever the file's mode was.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Memory keeps the padded lists, which are what a later Load of this file yields.
    readOnly_ = ro;
    readWrite_ = rw;
    return true;
}

QStringList PasswordStore::ReadOnlyTexts() const {
    return Texts(readOnly_);
}
QStringList PasswordStore::ReadWriteTexts() const {
    return Texts(readWrite_);
}

bool PasswordStore::IsReadOnly(const QByteArray& password) const {
    return Contains(readOnly_, password);
}

bool PasswordStore::IsReadWrite(const QByteArray& password) const {
    return Contains(readWrite_, password);
}

} // namespace lmt::server
