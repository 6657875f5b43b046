#pragma once

#include <QIcon>
#include <QString>

namespace lmt {

// A program's icon, from the same artwork as its entry in the desktop menu:
// "lmtserver", "lmtclient", "lmtconfig", and "lmtserver-active", which the
// tray shows in turn with the server's own while clients are connected.
// Every rendered size is in it, so title bars, task bars and trays each get a
// sharp one. A name without artwork gives a null icon.
QIcon ProgramIcon(const QString& name);

} // namespace lmt
