#pragma once
// Where a serial line idles, from the time-stamped trace lmtsim lmt9 --trace
// writes (START_US END_US dev|pc HEX per run of bytes, CLOCK_MONOTONIC µs).

#include <QString>

#include <vector>

namespace lmt::bench {

struct LineTraceStats {
    double windowUs = 0;
    double deviceBusyUs = 0; // the device's direction carrying bytes
    // The device's direction idle, by what ended the pause:
    double idleBeforeAckUs = 0;   // its ACK of a request: the request came late
    double idleBeforeFrameUs = 0; // one of its frames: it waited for the ACK of the one before
    int idleBeforeAck = 0, idleBeforeFrame = 0;
    // The program's reaction on the other direction, median and 90th (µs):
    // from the end of the device's ACK to the start of the program's next
    // frame, and from the end of the device's frame to the start of the
    // program's ACK of it.
    double requestAfterAckMedianUs = -1, requestAfterAckP90Us = -1;
    double ackAfterFrameMedianUs = -1, ackAfterFrameP90Us = -1;

    double DeviceBusyShare() const { return windowUs > 0 ? deviceBusyUs / windowUs : 0; }
    // A few lines for a benchmark's report.
    QString Describe() const;
};

// Reads the trace and looks at the part between fromUs and toUs. False with
// error set when the file cannot be read.
bool ReadLineTraceStats(const QString& path, double fromUs, double toUs, LineTraceStats& stats,
                        QString* error);

} // namespace lmt::bench
