// The event log's loads on the client core against lmtserver --headless and
// lmtsim paced like a 38400-baud line: a full day of 1440 samples (360 reads
// and the four limit reads) and a day of 64 events, each as its share of the
// full-duplex limit (per read the device's ACK and answer on the wire, and
// its working time: none here), then the drawing of the day.
//   lmt_logday_bench [--bin DIR] [--runs N] [--max-ratio R]
// R: exit 1 when a median load takes longer than R times its limit.

#include <core/ClientCore.h>
#include <core/LogLoader.h>
#include <core/SampleDay.h>

#include <Commands.h>
#include <Frame.h>
#include <Language.h>
#include <MemoryMap.h>
#include <Prompts.h>
#include <Wait.h>

#include <support/DuplexLimit.h>
#include <support/RelayRig.h>

#include "ClientBench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace lmt;
using namespace lmt::client;

using lmt::bench::AnswerFrameBytes;
using lmt::bench::DefaultPrompts;
using lmt::bench::DuplexLimit;
using lmt::bench::ExchangeBytes;
using lmt::bench::WireMs;

// lmtsim runs without --answer-delay: the device answers at once.
constexpr double kWorkMs = 0;

struct Figures {
    std::vector<double> ms;
    int wireBytes = 0; // both directions
    int reads = 0;
    DuplexLimit limit;
};

// Runs one load `runs` times; false when one did not complete.
bool Measure(LogLoader& loader, int runs, const std::function<void()>& start, Figures& f) {
    int bytes = 0;
    int reads = 0;
    DuplexLimit limit;
    const auto count =
        QObject::connect(&loader.Reader(), &BlockReader::BlockArrived, [&](const MemoryBlock& b) {
            bytes += ExchangeBytes(b);
            limit.AddRead(AnswerFrameBytes(b), kWorkMs);
            ++reads;
        });
    for (int run = 0; run < runs; ++run) {
        bytes = 0;
        reads = 0;
        limit = {};
        bool finished = false;
        BlockReader::Result result = BlockReader::Result::Lost;
        const auto conn = QObject::connect(&loader, &LogLoader::Finished,
                                           [&](LogLoader::What, BlockReader::Result r) {
                                               finished = true;
                                               result = r;
                                           });
        QElapsedTimer t;
        t.start();
        start();
        WaitForSignal(&loader, &LogLoader::Finished, 60000, [&] { return finished; });
        f.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        QObject::disconnect(conn);
        if (!finished || result != BlockReader::Result::Complete)
            return false;
        f.wireBytes = bytes;
        f.reads = reads;
        f.limit = limit;
    }
    QObject::disconnect(count);
    std::sort(f.ms.begin(), f.ms.end());
    return true;
}

// The median's share of the full-duplex limit; returns the median's multiple
// of the limit.
double Report(const char* what, const Figures& f) {
    const double limitMs = f.limit.Ms();
    const double median = f.ms[f.ms.size() / 2];
    std::printf("%s: %d reads; full-duplex limit %.1f ms (the device's ACK and answer of each "
                "read at 38400 baud 8N1, %.0f ms work; both directions together %d bytes = %.1f "
                "ms)\n",
                what, f.reads, limitMs, kWorkMs, f.wireBytes, WireMs(f.wireBytes));
    std::printf("  runs: %zu; median %.1f ms, fastest %.1f ms, slowest %.1f ms; share of the "
                "full-duplex limit %.3f (fastest %.3f)\n",
                f.ms.size(), median, f.ms.front(), f.ms.back(), f.limit.ShareOf(median),
                f.limit.ShareOf(f.ms.front()));
    return limitMs > 0 ? median / limitMs : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lmt.*.debug=false\nlmt.*.info=false"));
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    QCoreApplication::applicationDirPath());
    const QCommandLineOption runsOpt("runs", "How many times to load each day.", "N", "5");
    const QCommandLineOption maxRatioOpt("max-ratio",
                                         "Exit 1 when a median load takes longer than this "
                                         "multiple of its full-duplex limit.",
                                         "R", "0");
    p.addOptions({binOpt, runsOpt, maxRatioOpt});
    p.process(app);
    const QDir bin(p.value(binOpt));
    const int runs = std::max(1, p.value(runsOpt).toInt());
    const double maxRatio = p.value(maxRatioOpt).toDouble();

    lmt::bench::RelayRig rig;
    if (!rig.Start(bin, {"--baud", "38400", "--days", "3", "--seed", "1"}))
        return 1;
    const quint16 port = rig.NetPort();

    ProgramLanguage language;
    DefaultPrompts prompts;
    ClientCore::Options options;
    options.netPort = port;
    // Only the reads measured go over the line (the link's alive stays).
    options.statusPollMs = 0;
    ClientCore core(language, prompts, options);
    if (!lmt::bench::LogInAndWaitForLimiter(core))
        return 1;

    // A full day and a full list, wherever they lie: what is read costs the
    // same whatever the bytes are.
    LogLoader loader(core, ReadingData::Other);
    const TocEntry fullDay{QDate(2025, 3, 9), 6100, MaxEventsPerDay, MaxSamplesPerDay};
    const std::vector<ActivePeriod> periods{{98000, 0}};
    Figures samples, events;
    if (!Measure(
            loader, runs, [&] { loader.LoadSamples(fullDay, periods); }, samples) ||
        !Measure(
            loader, runs, [&] { loader.LoadEvents(fullDay); }, events)) {
        std::fprintf(stderr, "a load did not complete\n");
        return 1;
    }
    const double sampleRatio = Report("1440 samples and the limits", samples);
    const double eventRatio = Report("64 events", events);

    // The drawing of the day just read, as the graph does it.
    std::vector<double> drawMs;
    DayGraph graph;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer t;
        t.start();
        graph = DrawDay(loader.Samples().Samples(), periods, loader.Limits());
        const auto rows = ExportRows(graph);
        drawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(drawMs.begin(), drawMs.end());
    std::printf("drawing %zu points of the day (four series) and its export rows: median %.2f ms, "
                "slowest %.2f ms\n",
                graph.average.size() + graph.peak.size() + graph.moving.size() + graph.limit.size(),
                drawMs[drawMs.size() / 2], drawMs.back());

    core.Disconnect();
    return maxRatio > 0 && (sampleRatio > maxRatio || eventRatio > maxRatio) ? 1 : 0;
}
