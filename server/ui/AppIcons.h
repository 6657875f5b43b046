#pragma once

#include <QIcon>

namespace lmt::server {

// The program's icon, and the second icon the tray alternates with while
// clients are connected: the artwork of the desktop menu, built into the
// program, so it needs no files.
QIcon ApplicationIcon();
QIcon BlinkIcon();

} // namespace lmt::server
