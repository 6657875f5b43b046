// Measures lmtconfig's download and upload against "lmtsim lmt67" paced like
// a 300-baud line, in-process (the core as the window uses it) and through
// the batch mode (a whole program run), and compares each with the line time
// of the characters it sends and receives. Exit 1 when one takes longer than
// 1.05 x its line time.
#include <core/CommandLink.h>
#include <core/ConfigImage.h>
#include <core/ConfigTransfer.h>
#include <core/LocalTime.h>

#include <Clock.h>
#include <Prompts.h>
#include <QtSerialLine.h>
#include <Wait.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace lmt::config;

// Eight-bit characters with one start and one stop bit take ten bit times each, so at 300 baud one
// character is 10 × 1000 / 300 ≈ 33.3 ms.
constexpr double CharMs = 10.0 * 1000.0 / LineBaud; // 8N1

// Characters on the line: the commands sent and the replies received.
constexpr int DownloadChars =
    (4 + 5 + 5) + (IdentificationReplyLength + TableReplyLength + DateReplyLength);
// Counted like the download: the sent side holds the 4-character command and the two writes, and
// the received side holds the identification reply and two 5-character replies in place of the
// table and the date.
constexpr int UploadChars =
    (4 + WriteTableLength + WriteDateLength) + (IdentificationReplyLength + 5 + 5);

// Runs lmtsim as a child process and keeps the serial path it announces on its first output line,
// which the core and the batch runs then open as their port.
struct Sim {
    QProcess process;
    QString pty;

    // Returns false when lmtsim does not start within 5 s or its first line does not begin with
    // "PTY ". Otherwise it keeps the rest of that line, for example "PTY X" gives X.
    bool Start(const QString& bin) {
        process.setProgram(QDir(bin).filePath(QStringLiteral("lmtsim")));
        process.setArguments({QStringLiteral("lmt67")}); // paced at 300 baud by default
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        QByteArray out;
        // Output can arrive in several pieces, so reading goes on until a newline shows up or 5 s
        // pass with nothing new.
        while (!out.contains('\n') && process.waitForReadyRead(5000))
            out += process.readAllStandardOutput();
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("PTY "))
            return false;
        pty = QString::fromLocal8Bit(line.mid(4));
        return true;
    }
    // The simulator gets 3 s to end after terminate() before it is killed. Because sim is declared
    // first in main, it is destroyed after the transfer and the line that use its port.
    ~Sim() {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
};

// One printed row: chars gives the line time the measured ms is compared with, and ok is false
// when the transfer did not report success.
struct Result {
    const char* name;
    int chars;
    double ms;
    bool ok;
};

// The handler is connected before the transfer starts, so a Finished that comes quickly is still
// seen. ok stays false when nothing arrives within 120 s, and the elapsed time is returned either
// way.
double InProcess(ConfigTransfer& transfer, const QString& pty, bool download, bool* ok) {
    bool finished = false;
    *ok = false;
    auto conn = QObject::connect(&transfer, &ConfigTransfer::Finished, [&](bool result) {
        finished = true;
        *ok = result;
    });
    QElapsedTimer t;
    t.start();
    download ? transfer.Download(pty) : transfer.Upload(pty);
    lmt::WaitForSignal(&transfer, &ConfigTransfer::Finished, 120000, [&] { return finished; });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // The handler captures this call's locals by reference, so it must not stay connected once
    // they are gone.
    QObject::disconnect(conn);
    return ms;
}

// Times a whole lmtconfig run, process start included. ok needs it to finish within 120 s with a
// normal exit and code 0, and its stderr is printed only on failure.
double Batch(const QString& bin, const QStringList& args, bool* ok) {
    QProcess p;
    p.setProgram(QDir(bin).filePath(QStringLiteral("lmtconfig")));
    p.setArguments(args);
    QElapsedTimer t;
    t.start();
    p.start();
    *ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!*ok)
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
    return ms;
}

} // namespace

// Returns 2 when lmtsim cannot be started, 1 when any transfer failed or was slow, and 0
// otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("lmtconfig transfer times at 300 baud"));
    parser.addHelpOption();
    const QCommandLineOption binOpt(QStringLiteral("bin"),
                                    QStringLiteral("Folder of lmtsim and lmtconfig."),
                                    QStringLiteral("DIR"), QCoreApplication::applicationDirPath());
    const QCommandLineOption runsOpt(QStringLiteral("runs"),
                                     QStringLiteral("Runs of each (default 1)."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption noBatchOpt(QStringLiteral("no-batch"),
                                        QStringLiteral("Only the in-process runs."));
    parser.addOptions({binOpt, runsOpt, noBatchOpt});
    parser.process(app);
    const QString bin = parser.value(binOpt);
    // A missing or non-numeric --runs gives 0 from toInt(), which is raised to 1.
    const int runs = std::max(1, parser.value(runsOpt).toInt());

    Sim sim;
    if (!sim.Start(bin)) {
        std::fprintf(stderr, "lmtsim lmt67 did not start from %s\n", bin.toLocal8Bit().constData());
        return 2;
    }

    lmt::QtSerialLine line;
    CommandLink link(line); // paced at 300 baud, as in the window
    ConfigImage image;
    // The core's image starts from the defaults dated today, so an upload has complete settings to
    // send.
    ResetToDefaults(image, TodayUtc(lmt::SystemClock::Instance()),
                    QStringLiteral("LUMOR Default settings"));
    image.OperatorName = QStringLiteral("bench");
    lmt::ConsolePrompts prompts;
    lmt::ProgramLanguage language;
    ConfigTransfer transfer(link, image, prompts, language, lmt::SystemClock::Instance());

    // The temporary folder is both the batch runs' config folder and the home of the file. The
    // batch upload is given the same file the batch download was given just before it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.lmt"));
    const QStringList common = {QStringLiteral("--config-dir"), dir.path(),
                                QStringLiteral("--port"), sim.pty};

    std::vector<Result> results;
    for (int r = 0; r < runs; ++r) {
        bool ok = false;
        double ms = InProcess(transfer, sim.pty, true, &ok);
        results.push_back({"download (core)", DownloadChars, ms, ok});
        ms = InProcess(transfer, sim.pty, false, &ok);
        results.push_back({"upload (core)", UploadChars, ms, ok});
        // With --no-batch, each run adds only the two core rows.
        if (parser.isSet(noBatchOpt))
            continue;
        ms = Batch(bin, common + QStringList{QStringLiteral("--download"), file}, &ok);
        results.push_back({"download (batch)", DownloadChars, ms, ok});
        ms = Batch(bin, common + QStringList{QStringLiteral("--upload"), file}, &ok);
        results.push_back({"upload (batch)", UploadChars, ms, ok});
    }

    bool pass = true;
    std::printf("%-18s %6s %10s %10s %7s\n", "transfer", "chars", "line s", "took s", "ratio");
    for (const Result& r : results) {
        // The allowed time is the character count times CharMs. For example, 100 characters give
        // 3.333 s, and taking 3.4 s gives ratio 1.02, which passes the 1.05 limit.
        const double lineMs = r.chars * CharMs;
        const double ratio = r.ms / lineMs;
        const bool good = r.ok && ratio <= 1.05;
        pass = pass && good;
        // A failed transfer is marked FAILED whatever its time. SLOW marks only transfers that
        // succeeded above the limit.
        std::printf("%-18s %6d %10.3f %10.3f %7.3f%s\n", r.name, r.chars, lineMs / 1000.0,
                    r.ms / 1000.0, ratio, r.ok ? (good ? "" : "  SLOW") : "  FAILED");
    }
    return pass ? 0 : 1;
}
