#pragma once

#include <QByteArray>

#include <optional>

namespace lmt::test {

// Bytes as they come off a socket or a pipe, handed out as whole lines: every
// peer of our programs ends its lines with LF or CR LF, and none of the
// tests may mistake half a line for a whole one.
class LineBuffer {
public:
    void Append(const QByteArray& bytes) { pending_ += bytes; }

    // The next complete line without its line end; nothing while the line
    // is still incomplete.
    std::optional<QByteArray> TakeLine() {
        const qsizetype nl = pending_.indexOf('\n');
        if (nl < 0)
            return std::nullopt;
        QByteArray line = pending_.left(nl);
        pending_.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }

private:
    QByteArray pending_;
};

} // namespace lmt::test
