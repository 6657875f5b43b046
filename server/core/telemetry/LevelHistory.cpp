/*
 * Collects level reports into ten-second buckets that keep the loudest level and the latest limit
 * given, and holds only the last hour of them. Add merges into or appends to the newest bucket and
 * trims old ones; Points copies out those still inside the hour before a given time.
 */
#include "LevelHistory.h"

#include <algorithm>

namespace lmt::server {

void LevelHistory::Add(const QDateTime& time, int levelDbA, std::optional<int> limitDbA) {
    const qint64 ms = time.toMSecsSinceEpoch();
    // The bucket starts on a multiple of 10000 ms; a report at 25300 ms gets start 20000.
    const qint64 start = ms - ms % (qint64(BucketSeconds) * 1000);
    if (!points_.empty() && points_.back().startMs == start) {
        Point& p = points_.back();
        p.levelDbA = std::max(p.levelDbA, levelDbA);
        if (limitDbA)
            p.limitDbA = limitDbA;
    } else if (points_.empty() || points_.back().startMs < start) {
        points_.push_back({start, levelDbA, limitDbA});
    } // a report from before the last bucket (the clock went back) is left out
    // Trimming is measured from this report's time, so a bucket older than an hour before it is
    // dropped even if it was just added.
    while (!points_.empty() && points_.front().startMs < ms - qint64(SpanSeconds) * 1000)
        points_.pop_front();
}

std::deque<LevelHistory::Point> LevelHistory::Points(const QDateTime& now) const {
    const qint64 from = now.toMSecsSinceEpoch() - qint64(SpanSeconds) * 1000;
    std::deque<Point> out;
    for (const Point& p : points_)
        if (p.startMs >= from)
            out.push_back(p);
    return out;
}

} // namespace lmt::server
