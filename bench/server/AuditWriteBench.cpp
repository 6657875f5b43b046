// What one audited write costs lmtserver: the record of a client's write
// frame built, appended to the log and flushed to the disk (fdatasync) before
// the frame may be queued, as the server does it.
//   lmt_audit_write_bench [--dir DIR] [--records N]
// DIR: where the log is written (default: the current folder, so the disk the
// server's config folder would be on, not a RAM disk).
#include "LimiterMessage.h"
#include <core/MonitorHub.h>
#include <core/audit/AuditTrail.h>

#include <Clock.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString base = QDir::currentPath();
    int records = 2000;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dir"))
            base = args[i + 1];
        else if (args[i] == QLatin1String("--records"))
            records = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("audit-bench-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
        return 1;
    }
    lmt::server::MonitorHub monitors;
    lmt::server::AuditTrail trail(monitors, lmt::SystemClock::Instance());
    trail.Open(dir.path(), true);
    std::vector<double> micros;
    micros.reserve(size_t(records));
    QElapsedTimer timer;
    for (int i = 0; i < records; ++i) {
        const auto frame = lmt::LimiterMessage::Make({0x87, 0x01, 0x01, 0x00, 0x00, uint8_t(i)});
        timer.start();
        if (!trail.RecordFrame(QStringLiteral("192.168.1.20:50123"), QStringLiteral("read-write"),
                               QStringLiteral("W2"), frame)) {
            std::fprintf(stderr, "not written: %s\n", qPrintable(trail.Problem()));
            return 1;
        }
        micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[size_t(q * double(micros.size() - 1))]; };
    std::printf("%d audited writes in %s: median %.0f us, p90 %.0f us, p99 %.0f us, max %.0f us "
                "(record built, written, fdatasync)\n",
                records, qPrintable(base), at(0.5), at(0.9), at(0.99), micros.back());
    return 0;
}
