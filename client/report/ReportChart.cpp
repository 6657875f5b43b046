/*
 * Builds a QtCharts chart of one report day. The x axis runs over the elapsed hours of the day's
 * minutes and is labelled every two hours with the clock time; the y axis covers the levels in 10
 * dB steps fitted to the data. Series are added in a fixed order: peaks, averages, complete LAeq
 * steps, incomplete windows, then the limit. Each run is its own QLineSeries, so gaps in logging
 * break the lines. The Styled helper attaches each new series to both axes and shows only the
 * first of each kind in the legend; the caller owns the returned chart.
 */
#include <report/ReportChart.h>

#include <core/ReportTexts.h>

#include <QCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace lmt::client {

namespace {

// Fixed series colours, so every day's page looks alike.
const QColor AverageColour(0x1F, 0x5F, 0xBF);
const QColor PeakColour(0xE9, 0xA1, 0x8F);
const QColor LaeqColour(0x10, 0x10, 0x10);
const QColor IncompleteColour(0x90, 0x90, 0x90);
const QColor LimitColour(0xD0, 0x10, 0x10);

// Minute index to x position: minute 90 lies at 1.5 hours.
double Hours(int minuteIndex) {
    return minuteIndex / 60.0;
}

struct Styled {
    QChart* chart;
    QAbstractAxis* x;
    QAbstractAxis* y;

    // Each series gets a flat-capped pen of the given width and style and is attached to both
    // axes. inLegend false hides its legend markers, so repeated runs of one kind show once.
    QLineSeries* Add(const QString& name, const QColor& colour, double width, Qt::PenStyle style,
                     bool inLegend) {
        auto* s = new QLineSeries;
        s->setName(name);
        QPen pen(colour);
        pen.setWidthF(width);
        pen.setStyle(style);
        pen.setCapStyle(Qt::FlatCap);
        s->setPen(pen);
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
        // The legend's markers exist only after addSeries, so their visibility is set afterwards.
        for (QLegendMarker* m : chart->legend()->markers(s))
            m->setVisible(inLegend);
        return s;
    }
};

} // namespace

std::unique_ptr<QChart> MakeReportChart(const ReportDay& day, int language) {
    auto tr = [language](const LanguageEntry& e) { return SetLanguage(e, language); };
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 18, 4)); // room for the last time label
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont small = chart->legend()->font();
    small.setPointSizeF(8);
    chart->legend()->setFont(small);

    const int count = int(day.minutes.size());
    // Levels: from the quietest minute to the loudest peak or limit, in 10 dB steps.
    double low = 1e9, high = -1e9;
    for (const ReportMinute& m : day.minutes) {
        if (m.logged) {
            low = std::min(low, m.average);
            high = std::max(high, m.peak);
        }
        // Limits count towards the top even in minutes that were not logged, so the limit line
        // fits inside the axis.
        if (day.limitsKnown)
            high = std::max(high, double(m.limit));
    }
    // With no logged minute, low stays at 1e9 above any high, and the default 50 to 110 range is
    // used even when limits are known.
    if (low > high) {
        low = 50;
        high = 110;
    }
    // Example: quietest 57.3 and loudest peak 98.6 give yMin = floor(5.23) * 10 = 50 and yMax =
    // ceil(10.16) * 10 = 110. yMin never goes below 30, and the span is at least 30 dB.
    const double yMin = std::max(30.0, std::floor((low - 5) / 10) * 10);
    const double yMax = std::max(yMin + 30, std::ceil((high + 3) / 10) * 10);

    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Starting just below 0 keeps the first category, which ends at 0, from being empty, so the
    // label at hour 0 is drawn.
    x->setStartValue(-0.001);
    x->setRange(0, Hours(count));
    x->setTitleText(tr(txt::report::AxisTime));
    x->setLabelsFont(small);
    x->setGridLineColor(QColor(0xDD, 0xDD, 0xDD));
    // The clock's time every two hours of the day as it passed; on a day the
    // clock changed the labels show the jump. Labels must differ: the hour
    // that comes twice gets a mark.
    QStringList used;
    // k runs every 120 minutes up to and including count; at count there is no minute, so the end
    // gets the minute value 24 * 60. On a 1380-minute day k stops at 1320, and the end of the axis
    // gets no label.
    for (int k = 0; k <= count; k += 120) {
        const int wall = k < count ? day.minutes[size_t(k)].wallMinute : 24 * 60;
        QString label = ClockText(wall);
        // Category labels must differ, so a clock time that already labels an earlier point gets a
        // thin space (U+2009) added for each earlier copy.
        while (used.contains(label))
            label += QChar(0x2009);
        used << label;
        x->append(label, Hours(k));
    }
    auto* y = new QValueAxis;
    y->setRange(yMin, yMax);
    // One tick per 10 dB: 50 to 110 gives 7 ticks.
    y->setTickCount(int((yMax - yMin) / 10) + 1);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(tr(txt::report::AxisLevel));
    y->setLabelsFont(small);
    y->setGridLineColor(QColor(0xDD, 0xDD, 0xDD));
    QFont title = x->titleFont();
    title.setPointSizeF(8);
    x->setTitleFont(title);
    y->setTitleFont(title);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Styled add{chart.get(), x, y};

    // The minutes, one line per run of logged minutes; the peaks underneath.
    bool firstPeak = true, firstAverage = true;
    // Pass 0 draws the peaks and pass 1 the averages, so the averages are added later and drawn
    // over the peaks. An unlogged minute ends the current series, and the next logged one starts a
    // new series.
    for (int pass = 0; pass < 2; ++pass) {
        QLineSeries* series = nullptr;
        for (int k = 0; k < count; ++k) {
            const ReportMinute& m = day.minutes[size_t(k)];
            if (!m.logged) {
                series = nullptr;
                continue;
            }
            if (!series) {
                // first refers to the current pass's flag, so only the first run of peaks and the
                // first run of averages show in the legend.
                bool& first = pass == 0 ? firstPeak : firstAverage;
                series = pass == 0 ? add.Add(tr(txt::report::ChartPeak), PeakColour, 0.8,
                                             Qt::SolidLine, first)
                                   : add.Add(tr(txt::report::ChartAverage), AverageColour, 0.9,
                                             Qt::SolidLine, first);
                first = false;
            }
            // Each point sits in the middle of its minute: minute 90 is drawn at 1.5 h + 0.5/60.
            series->append(Hours(k) + 0.5 / 60, pass == 0 ? m.peak : m.average);
        }
    }

    // LAeq,15min as steps: complete windows in a row make one line; an
    // incomplete window is drawn apart, dashed. The complete ones go first so
    // that the legend reads alike on every day's page.
    bool firstLaeq = true, firstIncomplete = true;
    QLineSeries* steps = nullptr;
    for (const LevelWindow& w : day.Windows(EvidenceWindow)) {
        // Windows with no logged minute are skipped. An incomplete one ends the current step line,
        // so the next complete window starts a new series.
        if (w.logged == 0 || !w.complete) {
            steps = nullptr;
            continue;
        }
        if (!steps) {
            steps = add.Add(tr(txt::report::ChartLaeq), LaeqColour, 1.8, Qt::SolidLine, firstLaeq);
            firstLaeq = false;
        }
        // Two points at one level draw a flat step from the window's first minute to its end;
        // consecutive windows join with a vertical rise.
        steps->append(Hours(w.first), w.laeq);
        steps->append(Hours(w.first + w.minutes), w.laeq);
    }
    for (const LevelWindow& w : day.Windows(EvidenceWindow)) {
        if (w.logged == 0 || w.complete)
            continue;
        // Each incomplete window is a series of its own, so separate windows are never joined.
        QLineSeries* s = add.Add(tr(txt::report::ChartIncomplete), IncompleteColour, 1.6,
                                 Qt::DashLine, firstIncomplete);
        firstIncomplete = false;
        s->append(Hours(w.first), w.laeq);
        s->append(Hours(w.first + w.minutes), w.laeq);
    }

    // The limit over the whole day.
    if (day.limitsKnown && count > 0) {
        QLineSeries* limit =
            add.Add(tr(txt::report::ChartLimit), LimitColour, 1.4, Qt::DashLine, true);
        int current = day.minutes.front().limit;
        limit->append(0, current);
        // A change adds two points at the same x, which draws a vertical jump. A limit of 95 until
        // minute 420, then 100, on a 1440-minute day gives (0,95), (7,95), (7,100), (24,100).
        for (int k = 1; k < count; ++k) {
            const int l = day.minutes[size_t(k)].limit;
            if (l != current) {
                limit->append(Hours(k), current);
                limit->append(Hours(k), l);
                current = l;
            }
        }
        limit->append(Hours(count), current);
    }
    return chart;
}

} // namespace lmt::client
