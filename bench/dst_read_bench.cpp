// Measures the daylight-saving dialog's 32 reads: lmtclient's own window on
// its core, through lmtserver --headless, against lmtsim paced like a
// 38400-baud line. Each opening is timed from the menu command to the last
// record shown and compared with the line time of its exchanges (each read and
// its answer, both with their ACK). The reads themselves are timed from the
// moment the dialog shows (when it queues them) to the last record shown.
// Exit 1 when the median run takes longer than --max-ratio times that (single
// runs wander with the load of the machine; all of them are printed).
//   lmt_dst_read_bench [--bin DIR] [--runs N] [--max-ratio R]
#include <features/DaylightSavingDialog.h>

#include <core/ClientCore.h>

#include <MemoryMap.h>
#include <Wait.h>

#include <QApplication>
#include <client/BenchClient.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace lmt;
using namespace lmt::client;

// The bytes of one record's exchange on the line.
int ExchangeBytes(const MemoryAnswer& a) {
    return bench::ExchangeBytes(MemoryBlock{uint8_t(a.Area()), a.LinearAddress(), a.data});
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    QCoreApplication::applicationDirPath());
    const QCommandLineOption runsOpt("runs", "Openings of the dialog.", "N", "9");
    const QCommandLineOption ratioOpt("max-ratio",
                                      "Exit 1 when the median run is above this share of the "
                                      "line time.",
                                      "R", "1.1");
    p.addOptions({binOpt, runsOpt, ratioOpt});
    p.process(app);
    const QDir bin(p.value(binOpt));
    const int runs = std::max(1, p.value(runsOpt).toInt());
    const double maxRatio = p.value(ratioOpt).toDouble();

    lmt::bench::RelayRig rig;
    if (!rig.Start(bin))
        return 1;

    bench::BenchClient client(rig);
    ClientCore& core = client.core;
    if (!bench::LogInAndWaitForLimiter(core))
        return 1;

    DaylightSavingDialog& dst = client.main.DaylightSaving();
    int lineBytes = 0;
    QObject::connect(&core, &ClientCore::MemoryAnswerArrived, [&](const MemoryAnswer& a) {
        if (dst.isVisible() && a.Area() == mem::Area::External &&
            mem::DaylightSaving.IndexOf(a.LinearAddress()) >= 0)
            lineBytes += ExchangeBytes(a);
    });

    // The reads are queued when the dialog shows.
    QElapsedTimer clock;
    qint64 shownNs = 0;
    struct ShowWatch : QObject {
        std::function<void()> shown;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show)
                shown();
            return false;
        }
    } watch;
    watch.shown = [&] { shownNs = clock.nsecsElapsed(); };
    dst.installEventFilter(&watch);

    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        lineBytes = 0;
        clock.start();
        dst.ReadDaylightSavingTable();
        if (!WaitForSignal(&core, &ClientCore::MemoryAnswerArrived, 10000,
                           [&] { return dst.ReadComplete(); })) {
            std::fprintf(stderr, "run %d: the table did not come in\n", run + 1);
            return 1;
        }
        const double totalMs = double(clock.nsecsElapsed()) / 1e6;
        const double readsMs = totalMs - double(shownNs) / 1e6;
        const double wire = bench::WireMs(lineBytes);
        const double ratio = readsMs / wire;
        ratios.push_back(ratio);
        std::printf("run %d: 32 reads in %.1f ms (%.1f ms from the menu command); line time "
                    "%.1f ms (%d bytes); ratio %.3f\n",
                    run + 1, readsMs, totalMs, wire, lineBytes, ratio);
        dst.close();
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("daylight-saving dialog, 32 reads at 38400 baud: ratio min %.3f median %.3f "
                "max %.3f (limit %.2f)\n",
                ratios.front(), median, ratios.back(), maxRatio);
    core.Disconnect();
    return median <= maxRatio ? 0 : 1;
}
