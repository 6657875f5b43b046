#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace lmt {

// An ini file in the syntax of Windows programs ("[Section]", "key=value"),
// exact case, keys with blanks ("Enable logging"), unknown keys, comments and
// order kept on save. Loaded once on construction; Save() writes it atomically.
// A missing or unreadable file reads as empty, so every key takes the caller's
// default. A file that exists but could not be read (too big, not text, no
// access) is never written over: Save() refuses and LoadError() says why, so
// the settings in it are not lost to the defaults.
class IniFile {
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& Path() const { return path_; }

    // Re-reads the file; false when it could not be read (contents are then empty).
    bool Load();
    // Takes the contents from bytes instead of the file (as Load does with
    // what it reads); false, with LoadError() set, when they are no ini text.
    bool LoadBytes(const QByteArray& data);
    // The text Save() writes.
    QByteArray Text() const;
    // Why the existing file could not be read; empty when it was read or does not exist.
    const QString& LoadError() const { return loadError_; }
    // Writes the file atomically, readable and writable by its owner only
    // (0600); false (with a reason) when it could not be written or when the
    // file there could not be read.
    bool Save(QString* error = nullptr) const;

    bool HasKey(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Booleans are words: trueWord/falseWord ("TRUE"/"FALSE", "Yes"/"No" ...),
    // compared exactly; any other value gives def.
    bool ReadBool(const QString& section, const QString& key, bool def,
                  const QString& trueWord = QStringLiteral("TRUE"),
                  const QString& falseWord = QStringLiteral("FALSE")) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value,
                   const QString& trueWord = QStringLiteral("TRUE"),
                   const QString& falseWord = QStringLiteral("FALSE"));

    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);
    QStringList Sections() const;
    QStringList Keys(const QString& section) const; // in file order

    // Why the file at path cannot be read as an ini file; empty when it can or does not exist.
    static QString ReadProblem(const QString& path);

private:
    struct Impl;
    QString path_;
    QString loadError_;
    std::unique_ptr<Impl> impl_;
};

} // namespace lmt
