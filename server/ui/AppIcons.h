#pragma once

#include <QIcon>

namespace lmt::server {

// The program's icon, and the second icon the tray alternates with while
// clients are connected. Both are drawn here, so the program needs no files.
QIcon ApplicationIcon();
QIcon BlinkIcon();

} // namespace lmt::server
