#pragma once

#include <QDateTime>

#include <deque>
#include <optional>

namespace lmt::server {

// The last hour of levels for the live page's chart: the loudest level and
// the limit of every ten seconds.
class LevelHistory {
public:
    static constexpr int BucketSeconds = 10;
    static constexpr int SpanSeconds = 3600;

    struct Point {
        qint64 startMs; // ms since the epoch at the bucket's start
        int levelDbA;   // the loudest report in it
        std::optional<int> limitDbA;
    };

    void Add(const QDateTime& time, int levelDbA, std::optional<int> limitDbA);
    // The buckets of the hour before `now`, oldest first.
    std::deque<Point> Points(const QDateTime& now) const;
    void Clear() { points_.clear(); }

private:
    std::deque<Point> points_;
};

} // namespace lmt::server
