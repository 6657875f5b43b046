// The evidence report of 14 days on the client core against lmtserver
// --headless and lmtsim --days 14 paced like a 38400-baud line: the reads (the
// table of contents, the limiter's details, each day's events, samples and
// limits) against the wire time of their exchanges (request, ACK, answer,
// ACK); then computing the report and writing its PDF and CSV files.
//   lmt_report_bench [--bin DIR] [--runs N] [--max-ratio R] [--max-write-ms MS]

#include <report/ReportFiles.h>

#include <core/ClientCore.h>
#include <core/LogLoader.h>
#include <core/Report.h>
#include <core/ReportLoader.h>

#include <Language.h>
#include <Wait.h>

#include <support/RelayRig.h>

#include "ClientBench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace lmt;
using namespace lmt::client;

using lmt::bench::DefaultPrompts;
using lmt::bench::ExchangeBytes;
using lmt::bench::WireMs;

struct ReadRun {
    double ms = 0;
    int bytes = 0;
    int reads = 0;
    bool ok = false;
};

// The table of contents, then the report's reads of every logged day.
ReadRun ReadAll(ClientCore& core, ReportInput& input) {
    ReadRun run;
    LogLoader toc(core, ReadingData::Other);
    ReportLoader loader(core, ReadingData::Other);
    auto count = [&](const MemoryBlock& b) {
        run.bytes += ExchangeBytes(b);
        ++run.reads;
    };
    QObject::connect(&toc.Reader(), &BlockReader::BlockArrived, count);
    QObject::connect(&loader, &ReportLoader::Answered, count);
    bool done = false;
    QObject::connect(&loader, &ReportLoader::Finished, [&](BlockReader::Result r) {
        done = true;
        run.ok = r == BlockReader::Result::Complete;
    });
    QObject::connect(&toc, &LogLoader::Finished, [&](LogLoader::What, BlockReader::Result r) {
        if (r != BlockReader::Result::Complete || toc.Toc().empty()) {
            done = true;
            return;
        }
        const QDate from = toc.Toc().front().date, to = toc.Toc().back().date;
        loader.Start(TocRange(toc.Toc(), from, to), from, to);
    });
    QElapsedTimer t;
    t.start();
    toc.LoadToc();
    WaitForSignal(&loader, &ReportLoader::Finished, 600000, [&] { return done; });
    run.ms = double(t.nsecsElapsed()) / 1e6;
    input = loader.Input();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lmt.*.debug=false\nlmt.*.info=false"));
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    LMT_BENCH_BIN_DIR);
    const QCommandLineOption runsOpt("runs", "How many times to read the 14 days.", "N", "3");
    const QCommandLineOption maxRatioOpt(
        "max-ratio",
        "Exit 1 when the median read takes longer than this multiple of its wire time.", "R", "0");
    const QCommandLineOption maxWriteOpt(
        "max-write-ms", "Exit 1 when computing and writing the files takes longer (median).", "MS",
        "0");
    p.addOptions({binOpt, runsOpt, maxRatioOpt, maxWriteOpt});
    p.process(app);
    const QDir bin(p.value(binOpt));
    const int runs = std::max(1, p.value(runsOpt).toInt());
    const double maxRatio = p.value(maxRatioOpt).toDouble();
    const double maxWriteMs = p.value(maxWriteOpt).toDouble();

    lmt::bench::RelayRig rig;
    if (!rig.Start(bin, {"--baud", "38400", "--days", "14", "--seed", "1"}))
        return 1;
    ProgramLanguage language;
    DefaultPrompts prompts;
    ClientCore::Options options;
    options.netPort = rig.NetPort();
    options.statusPollMs = 0; // only the reads measured go over the line
    ClientCore core(language, prompts, options);
    if (!lmt::bench::LogInAndWaitForLimiter(core))
        return 1;

    std::vector<double> ratios;
    ReportInput input;
    ReadRun last;
    for (int r = 0; r < runs; ++r) {
        last = ReadAll(core, input);
        if (!last.ok) {
            std::fprintf(stderr, "the report's reads did not complete\n");
            return 1;
        }
        ratios.push_back(last.ms / WireMs(last.bytes));
        std::printf("run %d: %d reads, %d bytes = %.1f ms of wire time; took %.1f ms; ratio "
                    "%.3f\n",
                    r + 1, last.reads, last.bytes, WireMs(last.bytes), last.ms, ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios[ratios.size() / 2];
    std::printf("14 days read: %zu days in the report, median ratio to wire time %.3f\n",
                input.days.size(), ratio);

    input.exportedAt = QDateTime::currentDateTime();
    std::vector<double> writeMs, pdfBytes;
    for (int r = 0; r < 5; ++r) {
        QTemporaryDir dir;
        QElapsedTimer t;
        t.start();
        const Report report = BuildReport(input, QTimeZone::systemTimeZone(), 0);
        const ReportFilesResult written =
            WriteReportFiles(report, dir.path(), {}, QLocale(QLocale::English));
        writeMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!written.ok) {
            std::fprintf(stderr, "writing failed: %s\n", qPrintable(written.error));
            return 1;
        }
        pdfBytes.push_back(double(QFileInfo(dir.filePath(written.files.front())).size()));
    }
    std::sort(writeMs.begin(), writeMs.end());
    const double write = writeMs[writeMs.size() / 2];
    std::printf("computing the report and writing PDF, CSV and SHA256SUMS of %zu days: median "
                "%.0f ms, fastest %.0f ms, slowest %.0f ms (PDF %.0f kB)\n",
                input.days.size(), write, writeMs.front(), writeMs.back(), pdfBytes.front() / 1024);
    core.Disconnect();
    const bool slow = (maxRatio > 0 && ratio > maxRatio) || (maxWriteMs > 0 && write > maxWriteMs);
    return slow ? 1 : 0;
}
