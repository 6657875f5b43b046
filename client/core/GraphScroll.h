#pragma once

#include <core/SampleDay.h>

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace lmt::client {

// What the sample graph computes from its axes and its scroll bar, which
// counts quarter hours. Hours are the x of the chart.

struct ScrollRange {
    int minimum = 1;
    int maximum = 1;
    int position = 1;
    int pageStep = 1;
    bool operator==(const ScrollRange&) const = default;
};

// The whole day in view: the bar spans the largest x and is disabled.
ScrollRange FullViewScroll(double largestX);
// After a zoom to [axisMin, axisMax].
ScrollRange ZoomScroll(double axisMin, double axisMax, double largestX);
// The bottom axis range for a scroll bar position, keeping the zoomed width.
std::pair<double, double> ScrolledRange(int position, int pageStep, double axisMin, double axisMax,
                                        double largestX);

// The readout under the mouse at hour x: the time ("h:mm") and the peak level
// ("97 dBA") of the logged minute there; nothing outside the axis range, and an
// empty level where nothing was logged.
struct Readout {
    QString time;
    QString level;
    bool operator==(const Readout&) const = default;
};
std::optional<Readout> ReadoutAt(double x, double axisMin, double axisMax, const DayGraph& graph,
                                 int language);

// The hours a day opens on: from the whole hour of its first logged minute to
// the whole hour after its last, so the logged evening fills the chart. The
// whole day when nothing was logged.
std::pair<double, double> LoggedHours(const DayGraph& graph);

// The shortest stretch a zoom shows, in hours: a few minutes stay readable.
inline constexpr double ShortestView = 5.0 / 60;

// A view [from, to] kept inside the day [0, dayEnd]: a zoom out or a pan past
// either end stops at it and keeps its width where the day allows; wider than
// the day is the whole day, narrower than ShortestView is widened about its
// middle.
std::pair<double, double> ClampToDay(double from, double to, double dayEnd);

// The minutes of the time axis labels in [from, to] hours: whole multiples of
// the smallest step (1, 2, 5, 10, 15, 30 minutes, 1, 2, 3, 4, 6 hours) that
// gives at most maxLabels of them. Each reads as ClockText ("hh:mm", the
// day's end "24:00", a period logged past midnight counting on: "24:30").
std::vector<int> TimeTicks(double from, double to, int maxLabels);

} // namespace lmt::client
