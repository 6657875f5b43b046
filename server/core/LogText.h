#pragma once

#include <QString>

namespace lmt::server {

// Translates a monitor line of the serial engine or the client connections
// ("TX: $FD $05 $88 ...", "< $FD ...", "> 10.0.0.5: $FD ...") into readable
// English ("Send Read 3 bytes from EE 1; adr: 9191"). Any other line comes
// back unchanged. Never fails.
QString ConvertLogText(const QString& text);

// A text from outside (a client's line) made safe for a monitor line, a
// terminal and syslog: every character outside printable ASCII, and the
// backslash, is written as \xNN (\uNNNN beyond Latin-1), so a peer can
// neither move a terminal's cursor nor start a line of its own; at most
// maxLength characters are kept, then " [N characters cut]".
QString PrintableLogText(const QString& text, qsizetype maxLength);

} // namespace lmt::server
