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
#include <ui/MainWindow.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>

#include <Clock.h>
#include <Frame.h>
#include <IniFile.h>
#include <Language.h>
#include <MemoryMap.h>
#include <Prompts.h>
#include <Wait.h>

#include <QApplication>
#include <support/RelayRig.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace lmt;
using namespace lmt::client;

constexpr double kBaud = 38400.0;
constexpr double kBitsPerByte = 10.0; // 8N1
constexpr int kAck = 1;

double WireMs(int bytes) {
    return bytes * kBitsPerByte * 1000.0 / kBaud;
}

// Boxes would stop the measurement: every question gets its default answer.
class QuietPrompts : public Prompts {
public:
    Button Ask(Kind, const QString&, const QString& text, Buttons, Button defaultButton) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return defaultButton;
    }
};

// The bytes one record's exchange puts on the line: the read, its ACK, the
// answer with the record's bytes, its ACK.
int ExchangeBytes(const MemoryAnswer& a) {
    const auto wire = mem::ToWire(mem::Area::External, a.LinearAddress());
    LimiterMessage read = LimiterMessage::Make({0x88, a.count, wire->bank, wire->high, wire->low});
    LimiterMessage answer;
    answer.Length = uint8_t(5 + a.count);
    answer.Data[1] = 0x89;
    answer.Data[2] = a.count;
    answer.Data[3] = wire->bank;
    answer.Data[4] = wire->high;
    answer.Data[5] = wire->low;
    for (int i = 0; i < a.count; ++i)
        answer.Data[size_t(6 + i)] = a.Byte(i);
    CalculateCRC(answer);
    return int(EncodeFrame(read).size()) + kAck + int(EncodeFrame(answer).size()) + kAck;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption binOpt("bin", "Folder of lmtsim and lmtserver.", "DIR",
                                    LMT_BENCH_BIN_DIR);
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
    const quint16 port = rig.NetPort();

    {
        IniFile ini(rig.FilePath(QStringLiteral("LMT9.ini")));
        ini.WriteString(QStringLiteral("LMT9"), QStringLiteral("Init"), QStringLiteral("TRUE"));
        ini.WriteString(QStringLiteral("Program"), QStringLiteral("Language"),
                        QStringLiteral("English"));
        ini.Save();
    }
    ProgramLanguage language;
    QuietPrompts prompts;
    ClientCore::Options options;
    options.netPort = port;
    options.statusPollMs = 0; // only the dialog's exchanges on the line while it reads
    ClientCore core(language, prompts, options);
    ClientSettings settings(rig.FilePath(QStringLiteral("LMT9.ini")));
    MainWindow main(MainWindow::Services{.core = core,
                                         .prompts = prompts,
                                         .clock = SystemClock::Instance(),
                                         .settings = settings,
                                         .locale = QLocale::c(),
                                         .searchTarget = QHostAddress(QHostAddress::LocalHost),
                                         .quit = [] {}});

    // The server may still be looking for its limiter: try again until it is in.
    bool ready = false;
    for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
        core.Connect(QStringLiteral("127.0.0.1"));
        ready = WaitForSignal(&core, &ClientCore::LoginAccepted, 3000,
                              [&] { return core.LoggedIn(); }) &&
                WaitForSignal(&core, &ClientCore::SerialNumberArrived, 5000,
                              [&] { return core.Device().serialNumber.has_value(); });
        if (!ready) {
            core.Disconnect();
            WaitForSignal(&core, &ClientCore::Disconnected, 1000);
        }
    }
    if (!ready) {
        std::fprintf(stderr, "no limiter answered through the server\n");
        return 1;
    }

    DaylightSavingDialog& dst = main.DaylightSaving();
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
        dst.Daylightsavingtable1Click();
        if (!WaitForSignal(&core, &ClientCore::MemoryAnswerArrived, 10000,
                           [&] { return dst.ReadComplete(); })) {
            std::fprintf(stderr, "run %d: the table did not come in\n", run + 1);
            return 1;
        }
        const double totalMs = double(clock.nsecsElapsed()) / 1e6;
        const double readsMs = totalMs - double(shownNs) / 1e6;
        const double wire = WireMs(lineBytes);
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
