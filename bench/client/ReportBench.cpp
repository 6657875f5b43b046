// The evidence report of 14 days on the client core against lmtserver
// --headless and lmtsim --days 14 paced like a 38400-baud line: the reads (the
// table of contents, the limiter's details, each day's events, samples and
// limits) against the wire time of their exchanges (request, ACK, answer,
// ACK); then computing the report and writing its PDF and CSV files.
//   lmt_report_bench [--bin DIR] [--runs N] [--max-ratio R] [--max-write-ms MS]

#include <report/ReportFiles.h>
#include <report/ReportPdf.h>

#include <core/ClientCore.h>
#include <core/LogLoader.h>
#include <core/Report.h>
#include <core/ReportCsv.h>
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

// One timed pass of ReadAll. ms runs from LoadToc to the end of the report loader, bytes is the
// sum of ExchangeBytes over every block read, and reads is their count. ok is true only when the
// report's reads finish Complete, so a failed or empty table of contents leaves it false.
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
    // One counter serves both loaders, so the reads of the table of contents add to the same wire
    // total as the report's own reads.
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
    // The report is chained onto the table of contents. The report loader starts only when that
    // load completes with at least one entry, and it covers the range from the first entry's date
    // to the last entry's date.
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
    // Only LoadToc is called here, and the report loader starts from the handler above, so the
    // measured time covers both loads.
    toc.LoadToc();
    WaitForSignal(&loader, &ReportLoader::Finished, 600000, [&] { return done; });
    run.ms = double(t.nsecsElapsed()) / 1e6;
    // input is copied even after a failed run, and the caller checks ok before going on. toc and
    // loader are destroyed on return, which drops their connections, so no handler of this run
    // fires in the next.
    input = loader.Input();
    return run;
}

// 14 full days as a busy venue logs them, without the link: three periods
// (morning, afternoon, evening to midnight) and a dozen events a day.
ReportInput SyntheticDays() {
    ReportInput input;
    input.from = QDate(2025, 3, 3);
    input.to = input.from.addDays(13);
    input.device.serial = 123456;
    input.device.firmware = FirmwareVersion{2, 1, 7, 0};
    input.device.graduation = std::array<uint8_t, 3>{26, 6, 30};
    input.device.owner = OwnerFields{"Cafe", "Markt 12", "1234 AB", "Utrecht", "030-2311111"};
    // pointer advances by each period's length. Day one's periods get 1000, 1210 and 1450, and the
    // next day starts at 1734.
    uint32_t pointer = 1000;
    for (QDate d = input.from; d <= input.to; d = d.addDays(1)) {
        DayInput day;
        day.date = d;
        day.limitsKnown = true;
        day.limits.threshold = 100;
        day.limits.slotStart = {8 * 60, 19 * 60, 23 * 60};
        day.limits.attenuation = {6, 0, 10};
        day.limits.previousAttenuation = 10;
        DayPart part;
        part.toc.date = d;
        // Each event is built as 8 raw bytes and passed through DecodeEventRecord, the same parser
        // that read events go through. The first byte holds kind in its top three bits and the
        // year since 2003 below them; for example, kind 4 in 2025 gives 128 | 22 = 150. Month,
        // day, hour, minute and three data bytes, high byte first, follow.
        const int head = d.year() - 2003;
        auto event = [&](int kind, int minute, uint32_t data) {
            const char record[8] = {char(kind << 5 | head), char(d.month()),   char(d.day()),
                                    char(minute / 60),      char(minute % 60), char(data >> 16),
                                    char(data >> 8),        char(data)};
            part.events.push_back(DecodeEventRecord(QByteArrayView(record, 8)));
        };
        // Three periods of 210, 240 and 284 minutes with one sample a minute give 734 samples a
        // day, and each period adds five event records.
        for (auto [start, length] : {std::pair{8 * 60 + 30, 210}, std::pair{13 * 60 + 30, 240},
                                     std::pair{19 * 60 + 15, 284}}) {
            event(1, start, 0);
            event(0, start, pointer);
            for (int m = 0; m < length; ++m) {
                // Evening levels cycle from 88 to 97.75 over 40 minutes, and the others from 68 to
                // 76 over 9. Each value is stored as (level - 50) * 2, with the second value taken
                // 8 higher, so level 68 gives 36 and 52.
                const double level = start >= 19 * 60 ? 88 + (m % 40) / 4.0 : 68 + (m % 9);
                part.samples.push_back({uint8_t((level - 50) * 2), uint8_t((level + 8 - 50) * 2)});
                part.read.push_back(true);
            }
            pointer += uint32_t(length);
            event(3, start + 30, 0);
            event(4, start + 60, 0x0A0100);
            event(4, start + 62, 0x050000);
        }
        // The counts in the table of contents are taken from what was built, so they match the
        // part exactly.
        part.toc.sampleCount = int(part.samples.size());
        part.toc.eventCount = int(part.events.size());
        day.parts.push_back(std::move(part));
        input.days.push_back(std::move(day));
    }
    return input;
}

// Takes a copy so the caller's vector is not reordered. For an even count it picks the upper
// middle, for example index 2 of 4.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Computing and writing without the link: each step apart.
int Offline(int runs) {
    // exportedAt is set once, so every run builds its report from the same input.
    ReportInput input = SyntheticDays();
    input.exportedAt = QDateTime::currentDateTime();
    std::vector<double> build, pdf, csv, all;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Each stage is timed on its own through restart. The last figure runs BuildReport again,
        // together with WriteReportFiles.
        const Report report = BuildReport(input, QTimeZone::systemTimeZone(), 0);
        build.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const QByteArray bytes = ReportPdf(report, QLocale(QLocale::English));
        pdf.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const QByteArray m = ReportMinutesCsv(report), w = ReportLaeq15Csv(report);
        csv.push_back(double(t.nsecsElapsed()) / 1e6);
        // The folder is created before the timer restarts and removed when the iteration ends, so
        // making and deleting it stay out of the figure.
        QTemporaryDir dir;
        t.restart();
        const Report again = BuildReport(input, QTimeZone::systemTimeZone(), 0);
        WriteReportFiles(again, dir.path(), {}, QLocale(QLocale::English));
        all.push_back(double(t.nsecsElapsed()) / 1e6);
        if (r == 0)
            std::printf("14 synthetic full days: PDF %lld kB, CSV %lld kB\n",
                        (long long)bytes.size() / 1024, (long long)(m.size() + w.size()) / 1024);
    }
    std::printf("median of %d runs: computing %.0f ms, PDF %.0f ms, CSV %.0f ms; all of "
                "WriteReportFiles with computing %.0f ms\n",
                runs, Median(build), Median(pdf), Median(csv), Median(all));
    // No thresholds apply in this mode, and the result is always 0.
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so Qt uses the offscreen platform and needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lmt.*.debug=false\nlmt.*.info=false"));
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    QCoreApplication::applicationDirPath());
    const QCommandLineOption runsOpt("runs", "How many times to read the 14 days.", "N", "3");
    const QCommandLineOption maxRatioOpt(
        "max-ratio",
        "Exit 1 when the median read takes longer than this multiple of its wire time.", "R", "0");
    const QCommandLineOption maxWriteOpt(
        "max-write-ms", "Exit 1 when computing and writing the files takes longer (median).", "MS",
        "0");
    const QCommandLineOption offlineOpt("offline",
                                        "Only compute and write 14 synthetic days (no link).");
    p.addOptions({binOpt, runsOpt, maxRatioOpt, maxWriteOpt, offlineOpt});
    p.process(app);
    // --offline returns before the rig starts, so this mode needs neither lmtsim nor lmtserver.
    if (p.isSet(offlineOpt))
        return Offline(std::max(1, p.value(runsOpt).toInt()));
    const QDir bin(p.value(binOpt));
    // Clamped to at least one run, so each median below has an element to pick. --max-ratio and
    // --max-write-ms of 0, their default, turn their checks off.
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
        // Each run reads the 14 days again, and input ends up holding the last run's data, which
        // the writing below uses.
        last = ReadAll(core, input);
        if (!last.ok) {
            std::fprintf(stderr, "the report's reads did not complete\n");
            return 1;
        }
        // The ratio is elapsed time over the wire time of the run's exchanges; for example, 1500
        // ms over 1000 ms of wire time gives 1.5.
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
    std::vector<double> writeMs, buildMs, pdfBytes;
    // Always five passes, whatever --runs says.
    for (int r = 0; r < 5; ++r) {
        QTemporaryDir dir;
        QElapsedTimer t;
        t.start();
        const Report report = BuildReport(input, QTimeZone::systemTimeZone(), 0);
        buildMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // t is not restarted, so writeMs includes the BuildReport time already recorded in
        // buildMs.
        const ReportFilesResult written =
            WriteReportFiles(report, dir.path(), {}, QLocale(QLocale::English));
        writeMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!written.ok) {
            std::fprintf(stderr, "writing failed: %s\n", qPrintable(written.error));
            return 1;
        }
        // The size of the first written file is the one reported as the PDF's size.
        pdfBytes.push_back(double(QFileInfo(dir.filePath(written.files.front())).size()));
    }
    std::sort(writeMs.begin(), writeMs.end());
    std::sort(buildMs.begin(), buildMs.end());
    const double write = writeMs[writeMs.size() / 2];
    std::printf("computing the report of %zu days (minutes, windows, figures): median %.0f ms\n",
                input.days.size(), buildMs[buildMs.size() / 2]);
    std::printf("computing the report and writing PDF, CSV and SHA256SUMS of %zu days: median "
                "%.0f ms, fastest %.0f ms, slowest %.0f ms (PDF %.0f kB)\n",
                input.days.size(), write, writeMs.front(), writeMs.back(), pdfBytes.front() / 1024);
    core.Disconnect();
    // Exit 1 only when a threshold was given and its median exceeds it.
    const bool slow = (maxRatio > 0 && ratio > maxRatio) || (maxWriteMs > 0 && write > maxWriteMs);
    return slow ? 1 : 0;
}
