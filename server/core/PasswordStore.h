#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace lmt::server {

// The server's two password lists (read-only and read-write, 10 entries of
// at most 20 characters each) and their file LMT9.SPF: 21 enciphered records
// of 554 characters, a header record, then the ten read-only and the ten
// read-write entries.
class PasswordStore {
public:
    static constexpr int Entries = 10;
    static constexpr int MaxLength = 20;
    static constexpr int RecordLength = 554;
    static const char* const Header; // "LUMOR LMT9 Server password file"

    enum class Rights { None, ReadOnly, ReadWrite };

    // Empty lists when the file is missing, unreadable or has a wrong header;
    // a damaged record ends the load, the entries before it stay.
    void Load(const QString& path);
    // The same from the file's bytes.
    void LoadBytes(const QByteArray& bytes);

    // Writes the header and 20 records (empty entries as "R" / "W" alone),
    // then takes the lists over (each cut to 10 entries of 20 characters).
    // On failure the file and the lists in memory stay as they were.
    bool Save(const QString& path, const QStringList& readOnly, const QStringList& readWrite,
              QString* error = nullptr);

    // Entries as loaded, empty ones included (at most 10 each).
    const QList<QByteArray>& ReadOnly() const { return readOnly_; }
    const QList<QByteArray>& ReadWrite() const { return readWrite_; }
    // The non-empty entries, for the "Passwords" dialog.
    QStringList ReadOnlyTexts() const;
    QStringList ReadWriteTexts() const;

    // Exact, case-sensitive comparison; an empty password never matches.
    bool IsReadOnly(const QByteArray& password) const;
    bool IsReadWrite(const QByteArray& password) const;

private:
    QList<QByteArray> readOnly_;
    QList<QByteArray> readWrite_;
};

} // namespace lmt::server
