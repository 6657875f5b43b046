/*
 * Resolves paths under the source and build folders fixed when this file is compiled, so callers
 * give only a relative part or nothing.
 */
#include <support/BuildPaths.h>

#include <QDir>

namespace lmt::test {

namespace {

// An empty part gives the root itself, unchanged.
QString Below(const QString& root, const QString& below) {
    return below.isEmpty() ? root : QDir(root).filePath(below);
}

} // namespace

QString SourcePath(const QString& below) {
    return Below(QStringLiteral(LMT_SOURCE_DIR), below);
}

QString BuildPath(const QString& below) {
    return Below(QStringLiteral(LMT_BUILD_DIR), below);
}

QString FirmwareFixture(const QString& name) {
    return BuildPath(QStringLiteral("tests/firmware/fixtures/") + name);
}

} // namespace lmt::test
