/*
 * Splits a trace's byte runs into ACK/NACK bytes and whole frames, one list for each direction,
 * then measures how the device's direction idles inside a time window and how fast the program
 * answers it. Each run's time is spread evenly over its bytes. SOF opens a frame and EOT closes
 * it, and an ACK or NACK counts only outside a frame. After both lists are sorted by start, each
 * device item that overlaps the window adds its clipped busy time, its pause after the item before
 * it, and the delay until the program's next item of the other kind.
 */
#include "LineTraceStats.h"

#include <QFile>

#include <algorithm>

namespace lmt::bench {

namespace {

constexpr unsigned char Sof = 0xFD, Eot = 0xFF, Ack = 0xF9, Nack = 0xFA;

// One ACK/NACK byte or one whole frame on one direction.
struct Item {
    double startUs, endUs;
    bool frame;
};

struct Direction {
    std::vector<Item> items;
    bool inFrame = false;
    double frameStartUs = 0;

    // A run of 4 bytes from 100 to 140 µs gives each byte 10 µs, so the third byte starts at 120.
    // The frame state lives in the Direction, so a frame split over two trace lines still becomes
    // one item.
    void AddRun(double startUs, double endUs, const QByteArray& bytes) {
        const double byteUs = (endUs - startUs) / double(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            const double begin = startUs + double(i) * byteUs;
            const double end = begin + byteUs;
            // An SOF met inside a frame starts the frame again at the new byte.
            if (b == Sof) {
                inFrame = true;
                frameStartUs = begin;
            } else if (inFrame && b == Eot) {
                inFrame = false;
                items.push_back({frameStartUs, end, true});
            } else if (!inFrame && (b == Ack || b == Nack)) {
                items.push_back({begin, end, false});
            }
        }
    }
};

double Percentile(std::vector<double>& v, int percent) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    // Nearest rank on the sorted values: with 10 values, 50 picks index 5 and 90 picks index 9.
    // The min keeps 100 inside the vector. The caller's vector is sorted in place.
    return v[std::min(v.size() - 1, v.size() * size_t(percent) / 100)];
}

// The first item of `other` that starts at or after `us`, or nullptr.
const Item* FirstFrom(const std::vector<Item>& other, double us, bool frame) {
    // lower_bound needs `other` sorted by start, which ReadLineTraceStats does before calling
    // this. Items of the wrong kind are then stepped over.
    auto it = std::lower_bound(other.begin(), other.end(), us,
                               [](const Item& item, double t) { return item.startUs < t; });
    for (; it != other.end(); ++it)
        if (it->frame == frame)
            return &*it;
    return nullptr;
}

} // namespace

bool ReadLineTraceStats(const QString& path, double fromUs, double toUs, LineTraceStats& stats,
                        QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    Direction device, program;
    while (!file.atEnd()) {
        // The hex may be split over several fields; everything from the fourth field on is joined
        // back together.
        const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
        if (fields.size() < 4)
            continue;
        const double start = fields[0].toDouble(), end = fields[1].toDouble();
        const QByteArray bytes = QByteArray::fromHex(fields.mid(3).join());
        // Dropping empty or zero-length runs also keeps AddRun from dividing by a zero byte count.
        if (bytes.isEmpty() || end <= start)
            continue;
        (fields[2] == "dev" ? device : program).AddRun(start, end, bytes);
    }
    auto byStart = [](const Item& a, const Item& b) { return a.startUs < b.startUs; };
    std::sort(device.items.begin(), device.items.end(), byStart);
    std::sort(program.items.begin(), program.items.end(), byStart);

    stats = {};
    stats.windowUs = toUs - fromUs;
    std::vector<double> requestAfterAck, ackAfterFrame;
    const Item* previous = nullptr;
    for (const Item& item : device.items) {
        // An item wholly outside the window still becomes `previous`, so the next item's pause can
        // be checked against it.
        if (item.endUs <= fromUs || item.startUs >= toUs) {
            previous = &item;
            continue;
        }
        // Clipped to the window: an item from 90 to 130 µs, with the window starting at 100, adds
        // 30.
        stats.deviceBusyUs += std::min(item.endUs, toUs) - std::max(item.startUs, fromUs);
        // Only pauses whose previous item ended at or after the window start are counted. Each
        // pause is charged to the kind of item that ended it.
        if (previous && previous->endUs >= fromUs) {
            const double idle = item.startUs - previous->endUs;
            if (idle > 0) {
                (item.frame ? stats.idleBeforeFrameUs : stats.idleBeforeAckUs) += idle;
                ++(item.frame ? stats.idleBeforeFrame : stats.idleBeforeAck);
            }
        }
        // What the program did next on its own direction.
        if (const Item* next = FirstFrom(program.items, item.endUs, !item.frame))
            (item.frame ? ackAfterFrame : requestAfterAck).push_back(next->startUs - item.endUs);
        previous = &item;
    }
    stats.requestAfterAckMedianUs = Percentile(requestAfterAck, 50);
    stats.requestAfterAckP90Us = Percentile(requestAfterAck, 90);
    stats.ackAfterFrameMedianUs = Percentile(ackAfterFrame, 50);
    stats.ackAfterFrameP90Us = Percentile(ackAfterFrame, 90);
    return true;
}

QString LineTraceStats::Describe() const {
    return QStringLiteral(
               "device direction busy %1 % of %2 ms; idle before its ACKs (request late) "
               "%3 ms in %4 pauses, before its frames (ACK of the previous late) %5 ms in %6 "
               "pauses\nprogram: next request %7 µs (median) / %8 µs (90th) after the "
               "device's ACK; ACK %9 µs / %10 µs after the device's frame")
        .arg(DeviceBusyShare() * 100, 0, 'f', 1)
        .arg(windowUs / 1000, 0, 'f', 0)
        .arg(idleBeforeAckUs / 1000, 0, 'f', 1)
        .arg(idleBeforeAck)
        .arg(idleBeforeFrameUs / 1000, 0, 'f', 1)
        .arg(idleBeforeFrame)
        .arg(requestAfterAckMedianUs, 0, 'f', 0)
        .arg(requestAfterAckP90Us, 0, 'f', 0)
        .arg(ackAfterFrameMedianUs, 0, 'f', 0)
        .arg(ackAfterFrameP90Us, 0, 'f', 0);
}

} // namespace lmt::bench
