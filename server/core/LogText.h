#pragma once

#include <QString>

namespace lmt::server {

// Translates a monitor line of the serial engine or the client connections
// ("TX: $FD $05 $88 ...", "< $FD ...", "> 10.0.0.5: $FD ...") into readable
// English ("Send Read 3 bytes from EE 1; adr: 9191"). Any other line comes
// back unchanged. Never fails.
QString ConvertLogText(const QString& text);

} // namespace lmt::server
