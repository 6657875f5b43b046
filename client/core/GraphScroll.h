#pragma once

#include <core/SampleDay.h>

#include <QString>

#include <optional>
#include <utility>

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
// ("97dBA") of the logged minute there; nothing outside the axis range, and an
// empty level where nothing was logged.
struct Readout {
    QString time;
    QString level;
    bool operator==(const Readout&) const = default;
};
std::optional<Readout> ReadoutAt(double x, double axisMin, double axisMax, const DayGraph& graph);

} // namespace lmt::client
