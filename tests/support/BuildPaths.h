#pragma once

// Where this build's source tree and build folder are, for tests that read a
// file of either (documents, generated fixtures, packages). They are known at
// run time rather than spelled into each test file: a path in a compile line
// makes every other clone compile that file anew instead of taking it from
// the compiler cache.

#include <QString>

namespace lmt::test {

// The repository's root, or a path below it ("docs/audit-log.md").
QString SourcePath(const QString& below = {});
// The build folder, or a path below it ("tests/firmware/fixtures").
QString BuildPath(const QString& below = {});
// The firmware fixtures objcopy makes for the firmware tests.
QString FirmwareFixture(const QString& name);

} // namespace lmt::test
