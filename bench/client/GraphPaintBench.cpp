// Measures the sample graph's drawing: a logged day read by lmtclient's own
// windows through lmtserver --headless from lmtsim, then the chart drawn into
// a picture of the window's size again and again: the whole day (four series,
// one point per minute), a zoomed evening, and the series rebuilt by "Full
// view". Exit 1 when the median drawing of the whole day takes longer than
// --max-ms (what a user would feel as a stutter).
//   lmt_graph_paint_bench [--bin DIR] [--runs N] [--max-ms MS]
#include "BenchClient.h"

#include <features/EventLogDialog.h>
#include <features/SampleGraphWindow.h>
#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/LogLoader.h>

#include <Wait.h>

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QXYSeries>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace lmt;
using namespace lmt::client;

struct Figures {
    std::vector<double> ms;
    double Median() const { return ms[ms.size() / 2]; }
};

Figures Time(int runs, const std::function<void()>& work) {
    Figures f;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        f.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(f.ms.begin(), f.ms.end());
    return f;
}

void Print(const char* what, const Figures& f) {
    std::printf("%s: median %.1f ms, fastest %.1f ms, slowest %.1f ms (%zu runs)\n", what,
                f.Median(), f.ms.front(), f.ms.back(), f.ms.size());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    QCoreApplication::applicationDirPath());
    const QCommandLineOption runsOpt("runs", "Drawings of each view.", "N", "20");
    const QCommandLineOption maxOpt("max-ms",
                                    "Exit 1 when the median drawing of the whole day takes "
                                    "longer than this.",
                                    "MS", "250");
    p.addOptions({binOpt, runsOpt, maxOpt});
    p.process(app);
    const int runs = std::max(1, p.value(runsOpt).toInt());
    const double maxMs = p.value(maxOpt).toDouble();

    // The fastest line lmtsim paces: reading the day is not what is measured here.
    bench::RelayRig rig;
    if (!rig.Start(QDir(p.value(binOpt)), {"--baud", "115200", "--days", "7", "--seed", "1"}))
        return 1;
    bench::BenchClient client(rig);
    ClientCore& core = client.core;
    MainWindow& main = client.main;
    if (!bench::LogInAndWaitForLimiter(core))
        return 1;

    // The day list, a day's events, then its samples.
    EventLogDialog& log = main.EventLog();
    SampleGraphWindow& graph = main.SampleGraph();
    auto* days = log.findChild<QComboBox*>();
    log.GetSampleDataClick();
    if (!WaitForSignal(&log.Loader(), &LogLoader::Finished, 10000,
                       [&] { return days && days->isEnabled() && days->count() > 0; })) {
        std::fprintf(stderr, "the day list did not come in\n");
        return 1;
    }
    bool eventsDone = false;
    QObject::connect(&log.Loader(), &LogLoader::Finished, [&] { eventsDone = true; });
    // The day with the most samples.
    int fullest = 0;
    for (int i = 0; i < int(log.Days().size()); ++i)
        if (log.Days()[size_t(i)].sampleCount > log.Days()[size_t(fullest)].sampleCount)
            fullest = i;
    log.TOCBoxSelect(fullest);
    if (!WaitForSignal(&log.Loader(), &LogLoader::Finished, 10000,
                       [&] { return eventsDone && days->isEnabled(); })) {
        std::fprintf(stderr, "the day's events did not come in\n");
        return 1;
    }
    log.ShowSamplesClick();
    if (!WaitForSignal(&graph, &SampleGraphWindow::ReadingChanged, 30000,
                       [&] { return graph.isVisible() && !graph.Loader().Running(); })) {
        std::fprintf(stderr, "the day's samples did not come in\n");
        return 1;
    }
    auto* view = graph.findChild<QChartView*>();
    auto* fullView = graph.findChild<QPushButton*>(QStringLiteral("Zoom"));
    if (!view || !fullView) {
        std::fprintf(stderr, "the graph window has no chart\n");
        return 1;
    }
    int points = 0;
    for (QAbstractSeries* s : graph.Chart()->series())
        if (auto* xy = qobject_cast<QXYSeries*>(s))
            points += int(xy->count());
    std::printf("graph of %s: %d points in %d series, chart %dx%d\n",
                qPrintable(graph.Chart()->title()), points, int(graph.Chart()->series().size()),
                view->width(), view->height());

    QPixmap picture(view->size());
    const Figures whole = Time(runs, [&] { view->QWidget::render(&picture); });
    graph.ZoomTo(18, 24);
    const Figures evening = Time(runs, [&] { view->QWidget::render(&picture); });
    const Figures rebuilt = Time(runs, [&] {
        graph.ZoomTo(18, 24);
        fullView->click();
        view->QWidget::render(&picture);
    });
    Print("whole day drawn", whole);
    Print("18:00-24:00 drawn", evening);
    Print("zoom, \"Full view\" and drawn", rebuilt);
    core.Disconnect();
    return whole.Median() <= maxMs ? 0 : 1;
}
