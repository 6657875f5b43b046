#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace lmt::test {

// Writes a whole file; a file that cannot be written fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);
// The whole file; empty when it is missing.
QByteArray ReadFile(const QString& path);

// A fresh folder that disappears with the object: the place for a test's ini
// files, password stores, firmware and settings files. A folder that cannot
// be made fails the test.
class TempDir : public QTemporaryDir {
public:
    TempDir();
    // Writes a whole file in the folder and returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const { return ReadFile(filePath(name)); }
};

} // namespace lmt::test
