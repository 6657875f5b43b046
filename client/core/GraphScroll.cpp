#include <core/GraphScroll.h>

#include <algorithm>
#include <cmath>

namespace lmt::client {

namespace {
int Round(double v) {
    return int(std::lround(v));
}
} // namespace

ScrollRange FullViewScroll(double largestX) {
    const int maximum = Round(largestX * 4) + 1;
    return {1, maximum, 1, maximum};
}

ScrollRange ZoomScroll(double axisMin, double axisMax, double largestX) {
    const int page = Round(4 * axisMax - 4 * axisMin) + 1;
    const int maximum = Round(largestX * 4) + 1;
    const int position = Round((4 * axisMax + 4 * axisMin) / 2 - page / 2.0);
    return {1, maximum, std::clamp(position, 1, std::max(1, maximum)), page};
}

std::pair<double, double> ScrolledRange(int position, int pageStep, double axisMin, double axisMax,
                                        double largestX) {
    const double w = 4 * (axisMax - axisMin); // quarter hours in view
    const double c = position + pageStep / 2.0;
    const double left = w / 2 > c ? 0 : c - w / 2;
    const double hours = std::max(1, Round(w / 4));
    const double last = Round(largestX);
    if (left / 4 + w / 4 > last)
        return {last - Round(w / 4), last};
    const double start = Round(left / 4);
    return {start, start + hours};
}

std::optional<Readout> ReadoutAt(double x, double axisMin, double axisMax, const DayGraph& graph) {
    if (!(x > axisMin && x < axisMax))
        return std::nullopt;
    const int minute = Round(x * 60);
    Readout r;
    r.time = QStringLiteral("%1:%2").arg(int(x)).arg(std::min(59, Round((x - int(x)) * 60)), 2, 10,
                                                     QLatin1Char('0'));
    for (size_t k = 0; k < graph.average.size() && k < graph.peak.size(); ++k) {
        if (graph.average[k].minute == minute) {
            if (graph.peak[k].level > 0)
                r.level = QString::number(Round(graph.peak[k].level)) + QStringLiteral("dBA");
            return r;
        }
    }
    return std::nullopt;
}

} // namespace lmt::client
