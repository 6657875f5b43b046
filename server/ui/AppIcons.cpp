/*
 * Looks up both icons through ProgramIcon by name: the plain icon and the active icon.
 */
#include "AppIcons.h"

#include "ProgramIcon.h"

namespace lmt::server {

QIcon ApplicationIcon() {
    return ProgramIcon(QStringLiteral("lmtserver"));
}

QIcon BlinkIcon() {
    return ProgramIcon(QStringLiteral("lmtserver-active"));
}

} // namespace lmt::server
