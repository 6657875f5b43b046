/*
 * Whole-file helpers for tests; TempDir builds on QTemporaryDir and sends its writes through
 * WriteFile, so a folder or file that cannot be made shows as a failed expectation.
 */
#include <support/TempDir.h>

#include <QFile>

#include <gtest/gtest.h>

namespace lmt::test {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate drops any older, longer contents; a short write counts as failure, and no write is
    // tried when open fails.
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    EXPECT_TRUE(written) << path.toStdString() << ": " << file.errorString().toStdString();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TempDir::TempDir() {
    EXPECT_TRUE(isValid()) << errorString().toStdString();
}

QString TempDir::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = filePath(name);
    WriteFile(path, bytes);
    return path;
}

} // namespace lmt::test
