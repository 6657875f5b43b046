#pragma once

#include <QString>

namespace lmt::server {

// The configured code word (LMT9Server.ini [Security] ServiceCode), or the
// built-in one when the setting is empty or holds a character that cannot be
// typed (a control character).
QString UsableServiceCode(const QString& configured);

} // namespace lmt::server
