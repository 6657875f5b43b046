#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace lmt::sim {

// A time-stamped record of both directions of a paced line, for finding
// where the line idles. One text line per run of bytes that followed each
// other without a pause:
//   START_US END_US DIR HEX...
// START_US is when the first bit of the run went on the wire, END_US when
// its last byte had arrived, both in microseconds of the system's monotonic
// clock (CLOCK_MONOTONIC, the same in every process of the machine, so a
// program on the other end can line its own moments up with the trace);
// DIR is "dev" for the device's bytes and "pc" for the program's. Runs are written once they are
// complete, so a line is in the file a moment after its last byte arrived.
class LineTrace {
public:
    enum class Direction { Device, Program };

    // False when the file cannot be created.
    bool Open(const QString& path, QString* error);
    bool IsOpen() const { return file_.isOpen(); }
    // Bytes that arrived at the far end, the last at lastArrivalNs; each took byteNs.
    void Add(Direction dir, const QByteArray& bytes, qint64 lastArrivalNs, qint64 byteNs);
    // Writes what is still held and closes the file.
    void Close();

private:
    struct Run {
        QByteArray bytes;
        qint64 startNs = 0;
        qint64 endNs = 0;
    };
    void Flush(Direction dir);
    Run& RunOf(Direction dir) { return dir == Direction::Device ? device_ : program_; }

    QFile file_;
    Run device_, program_;
};

} // namespace lmt::sim
