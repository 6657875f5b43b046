/*
 * Maps between the sample graph's hour axis and a scroll bar counted in quarter hours, and derives
 * the opening view, the clamped zoom range, the mouse readout and the tick minutes. FullViewScroll
 * or ZoomScroll set the bar after a view change; ScrolledRange turns a bar position back into an
 * axis range.
 */
#include <core/GraphScroll.h>

#include <core/LevelFormat.h>

#include <algorithm>
#include <cmath>

namespace lmt::client {

namespace {
int Round(double v) {
    return int(std::lround(v));
}
} // namespace

ScrollRange FullViewScroll(double largestX) {
    // One unit per quarter hour plus one: largestX 24 gives 97, with the page as large as the
    // range.
    const int maximum = Round(largestX * 4) + 1;
    return {1, maximum, 1, maximum};
}

ScrollRange ZoomScroll(double axisMin, double axisMax, double largestX) {
    const int page = Round(4 * axisMax - 4 * axisMin) + 1;
    const int maximum = Round(largestX * 4) + 1;
    // Example: axis 8 to 10 gives page 9 and position round(36 - 4.5) = 32, centring the page on
    // the view.
    const int position = Round((4 * axisMax + 4 * axisMin) / 2 - page / 2.0);
    return {1, maximum, std::clamp(position, 1, std::max(1, maximum)), page};
}

std::pair<double, double> ScrolledRange(int position, int pageStep, double axisMin, double axisMax,
                                        double largestX) {
    const double w = 4 * (axisMax - axisMin); // quarter hours in view
    const double c = position + pageStep / 2.0;
    // Example: position 32, page 9 and axis 8 to 10 give centre 36.5, left 32.5 and back the range
    // 8 to 10; a view running past the rounded last hour is pinned to end there.
    const double left = w / 2 > c ? 0 : c - w / 2;
    const double hours = std::max(1, Round(w / 4));
    const double last = Round(largestX);
    if (left / 4 + w / 4 > last)
        return {last - Round(w / 4), last};
    const double start = Round(left / 4);
    return {start, start + hours};
}

std::optional<Readout> ReadoutAt(double x, double axisMin, double axisMax, const DayGraph& graph,
                                 int language) {
    if (!(x > axisMin && x < axisMax))
        return std::nullopt;
    const int minute = Round(x * 60);
    Readout r;
    // Minutes are capped at 59, so x = 21.999 reads "21:59", not "21:60".
    r.time = QStringLiteral("%1:%2").arg(int(x)).arg(std::min(59, Round((x - int(x)) * 60)), 2, 10,
                                                     QLatin1Char('0'));
    for (size_t k = 0; k < graph.average.size() && k < graph.peak.size(); ++k) {
        // average and peak are walked together by index; a minute with no average point gives no
        // readout, a peak of 0 or below an empty level.
        if (graph.average[k].minute == minute) {
            if (graph.peak[k].level > 0)
                r.level = SoundLevelText(Round(graph.peak[k].level), language);
            return r;
        }
    }
    return std::nullopt;
}

std::pair<double, double> LoggedHours(const DayGraph& graph) {
    int first = -1;
    int last = -1;
    for (const GraphPoint& p : graph.average) {
        if (p.level <= 0)
            continue; // a gap point: the limiter was off
        // Example: a first logged minute of 485 (8:05) opens the view at hour 8.
        first = first < 0 ? p.minute : std::min(first, p.minute);
        last = std::max(last, p.minute);
    }
    if (first < 0)
        return {0, 24};
    // The last logged minute runs to its end: 21:09 shows up to 22:00.
    return {first / 60, (last + 60) / 60};
}

std::pair<double, double> ClampToDay(double from, double to, double dayEnd) {
    if (!(dayEnd > 0))
        return {0, 24};
    if (!(from < to) || !std::isfinite(from) || !std::isfinite(to))
        return {0, dayEnd};
    // Example: 23.5 to 25 in a day of 24 keeps width 1.5 and slides to 22.5 to 24.
    double width = std::min(to - from, dayEnd);
    if (width < ShortestView) {
        const double middle = (from + to) / 2;
        width = std::min(ShortestView, dayEnd);
        from = middle - width / 2;
    }
    from = std::clamp(from, 0.0, dayEnd - width);
    return {from, from + width};
}

std::vector<int> TimeTicks(double from, double to, int maxLabels) {
    static constexpr int Steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 180, 240, 360};
    std::vector<int> ticks;
    if (!(from <= to) || !std::isfinite(from) || !std::isfinite(to) || maxLabels < 1)
        return ticks;
    // Minutes, a hair inside the range so an end on a whole minute keeps its label.
    const double first = from * 60 - 1e-6;
    const double last = to * 60 + 1e-6;
    int step = Steps[std::size(Steps) - 1];
    for (int s : Steps) {
        // Takes the first step whose label count fits; if none fits the 6-hour step stays, and the
        // 1000 cap bounds the loop. Example: 8 to 10 hours with 6 labels takes 30 minutes: 480,
        // 510, 540, 570, 600.
        if (std::floor(last / s) - std::ceil(first / s) + 1 <= maxLabels) {
            step = s;
            break;
        }
    }
    for (double m = std::ceil(first / step) * step; m <= last && ticks.size() < 1000; m += step)
        ticks.push_back(int(m));
    return ticks;
}

} // namespace lmt::client
