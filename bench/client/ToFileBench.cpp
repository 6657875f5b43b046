// "To file" on the client core against lmtserver --headless and lmtsim paced
// like a 38400-baud line: the 49 reads of a settings file, against the wire
// time of their exchanges (request, ACK, answer, ACK).
//   lmt_tofile_bench [--bin DIR] [--runs N] [--max-ratio R]

#include <core/ClientCore.h>
#include <core/SettingsToFile.h>

#include <Commands.h>
#include <Frame.h>
#include <Language.h>
#include <MemoryMap.h>
#include <Prompts.h>
#include <Wait.h>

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
#include <vector>

namespace {

using namespace lmt;
using namespace lmt::client;

using lmt::bench::DefaultPrompts;
using lmt::bench::ExchangeBytes;
using lmt::bench::WireMs;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lmt.*.debug=false\nlmt.*.info=false"));
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    QCoreApplication::applicationDirPath());
    const QCommandLineOption runsOpt("runs", "How many times to read the settings.", "N", "20");
    const QCommandLineOption maxRatioOpt("max-ratio",
                                         "Exit 1 when the median run takes longer than this "
                                         "multiple of the wire time.",
                                         "R", "0");
    p.addOptions({binOpt, runsOpt, maxRatioOpt});
    p.process(app);
    const QDir bin(p.value(binOpt));
    // Clamped to at least one run, so ms is never empty when its median is taken. A --max-ratio of
    // 0 turns the check off.
    const int runs = std::max(1, p.value(runsOpt).toInt());
    const double maxRatio = p.value(maxRatioOpt).toDouble();

    lmt::bench::RelayRig rig;
    if (!rig.Start(bin))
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

    SettingsToFile toFile(core);
    int wireBytes = 0;
    // Connected once for the whole program and reset at each run, so after the loop wireBytes
    // holds the last run's bytes only. Each block adds its request, its answer and their two ACKs.
    QObject::connect(&toFile.Reader(), &BlockReader::BlockArrived,
                     [&](const MemoryBlock& b) { wireBytes += ExchangeBytes(b); });
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        wireBytes = 0;
        bool finished = false;
        // Starts as Lost, so a run that times out without Finished still counts as a failure.
        BlockReader::Result result = BlockReader::Result::Lost;
        // A new connection is made per run and dropped after the wait. finished and result live
        // only in this iteration, so a leftover connection would write into variables that no
        // longer exist.
        const auto conn =
            QObject::connect(&toFile, &SettingsToFile::Finished, [&](BlockReader::Result r) {
                finished = true;
                result = r;
            });
        QElapsedTimer t;
        t.start();
        toFile.Start();
        // Waits up to 30 s. The time is recorded before the result is checked, and the first
        // incomplete run ends the program with 1.
        WaitForSignal(&toFile, &SettingsToFile::Finished, 30000, [&] { return finished; });
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        QObject::disconnect(conn);
        if (!finished || result != BlockReader::Result::Complete) {
            std::fprintf(stderr, "run %d did not complete\n", run + 1);
            return 1;
        }
    }
    // The wire time of the last run's bytes serves as the yardstick for the median of all runs.
    const double wireMs = WireMs(wireBytes);
    std::sort(ms.begin(), ms.end());
    // Takes the upper middle for an even count, so 20 runs use index 10.
    const double median = ms[ms.size() / 2];
    // The printed read count comes from SettingsFileReads, not from the blocks counted above.
    std::printf("To file: %zu reads (%d bytes on a 38400 baud 8N1 line with ACKs) = %.1f ms of "
                "wire time\n",
                SettingsFileReads().size(), wireBytes, wireMs);
    std::printf("runs: %d; median %.1f ms, fastest %.1f ms, slowest %.1f ms; median / wire %.3f\n",
                runs, median, ms.front(), ms.back(), median / wireMs);

    core.Disconnect();
    // For example, a median of 600 ms over 400 ms of wire time is 1.5, which fails a --max-ratio
    // of 1.2.
    return maxRatio > 0 && median / wireMs > maxRatio ? 1 : 0;
}
