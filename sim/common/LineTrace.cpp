/*
 * Gathers the bytes of each direction into runs and writes a run as one text line when a later
 * chunk does not follow it without a gap, or on Close. Add works out when a chunk started from its
 * last arrival, Flush formats and writes the held run, and Close flushes both directions before
 * closing the file.
 */
#include "LineTrace.h"

namespace lmt::sim {

bool LineTrace::Open(const QString& path, QString* error) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file_.errorString());
        return false;
    }
    return true;
}

void LineTrace::Add(Direction dir, const QByteArray& bytes, qint64 lastArrivalNs, qint64 byteNs) {
    if (!file_.isOpen() || bytes.isEmpty())
        return;
    // For example, three bytes whose last arrived at 10,000,000 ns, at 260,000 ns each, started at
    // 9,220,000 ns.
    const qint64 startNs = lastArrivalNs - qint64(bytes.size()) * byteNs;
    Run& run = RunOf(dir);
    // A chunk that starts exactly where the held run ended extends it; any gap or overlap first
    // writes the held run out.
    if (!run.bytes.isEmpty() && run.endNs != startNs)
        Flush(dir);
    if (run.bytes.isEmpty())
        run.startNs = startNs;
    run.bytes += bytes;
    run.endNs = lastArrivalNs;
}

void LineTrace::Flush(Direction dir) {
    Run& run = RunOf(dir);
    if (run.bytes.isEmpty())
        return;
    QByteArray line =
        QByteArray::number(run.startNs / 1000) + ' ' + QByteArray::number(run.endNs / 1000) +
        (dir == Direction::Device ? " dev " : " pc ") + run.bytes.toHex(' ').toUpper() + '\n';
    file_.write(line);
    run.bytes.clear();
}

void LineTrace::Close() {
    if (!file_.isOpen())
        return;
    Flush(Direction::Device);
    Flush(Direction::Program);
    file_.close();
}

} // namespace lmt::sim
