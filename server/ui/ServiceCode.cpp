/*
 * Returns the configured service code word unless it is empty or holds a non-printable character;
 * either case falls back to the built-in default.
 */
#include "ServiceCode.h"

#include <core/ServerSettings.h>

namespace lmt::server {

QString UsableServiceCode(const QString& configured) {
    if (configured.isEmpty())
        return QString::fromLatin1(ServerSettings::DefaultServiceCode);
    for (QChar c : configured)
        if (!c.isPrint())
            return QString::fromLatin1(ServerSettings::DefaultServiceCode);
    return configured;
}

} // namespace lmt::server
