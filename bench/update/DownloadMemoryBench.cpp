// The memory a download of the update service takes: lmtsim updates serves a
// file of N MB (default 64, the download limit) and one UpdateTransfer
// fetches it into a file, as the programs' "Download new updates" does. The
// peak resident size of this process before and after the download says how
// much of the file was held in memory on its way to the disk.
//   lmt_update_download_bench [--bin DIR] [--mb N]
#include <core/UpdateRequests.h>
#include <core/UpdateTransfer.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

// ru_maxrss is the process's high-water mark and only grows, so a later reading minus an earlier
// one is how far the peak rose in between.
double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

bool WriteFile(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The block is refilled with random words from a fixed seed in each round, so every run writes
    // the same bytes.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(20240601);
    // The last write is cut to what is left: 1.5 MB gives one full block, then half a block.
    for (qint64 left = bytes; left > 0; left -= block.size()) {
        // block.size() / 4 words cover the whole block, because one mebibyte is a multiple of four
        // bytes.
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString bin = QCoreApplication::applicationDirPath();
    qint64 mb = 64;
    const QStringList args = app.arguments();
    // Arguments are read in pairs. An unknown name skips its value, and a last name without a
    // value is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--bin")
            bin = args[i + 1];
        else if (args[i] == u"--mb")
            mb = args[i + 1].toLongLong();
    }
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("site/LMT9/Server"));
    QDir(dir.path()).mkpath(QStringLiteral("out"));
    const qint64 size = mb * 1024 * 1024;
    if (!WriteFile(dir.filePath(QStringLiteral("site/LMT9/Server/install.zip")), size)) {
        std::fprintf(stderr, "cannot write the file to serve\n");
        return 1;
    }
    QProcess site;
    // Port 0 leaves the choice of port to the simulator; the port it reports is read from its
    // first output line below.
    site.start(QDir(bin).filePath(QStringLiteral("lmtsim")),
               {QStringLiteral("updates"), QStringLiteral("--port"), QStringLiteral("0"),
                QStringLiteral("--dir"), dir.filePath(QStringLiteral("site"))});
    if (!site.waitForStarted(5000) || !site.waitForReadyRead(5000)) {
        std::fprintf(stderr, "lmtsim updates did not start from %s\n", qPrintable(bin));
        return 1;
    }
    const QString line = QString::fromLatin1(site.readLine()).trimmed();
    const QString base = QStringLiteral("http://127.0.0.1:") + line.section(u' ', 1, 1);

    QNetworkAccessManager network;
    lmt::update::UpdateTransfer transfer(network, lmt::update::HttpProfile::Desktop());
    // Read after the network objects exist, so their setup is not counted in the growth.
    const double before = PeakRssMb();
    const QString target = dir.filePath(QStringLiteral("out/Install.zip"));
    bool ok = false;
    QString error;
    // The Finished signal or the 120 s timer quits the loop, whichever comes first. On a timeout
    // `ok` stays false, so the run exits with 1.
    QObject::connect(&transfer, &lmt::update::UpdateTransfer::Finished, &app,
                     [&](bool done, const QByteArray&, const QString& why) {
                         ok = done;
                         error = why;
                         app.quit();
                     });
    QTimer::singleShot(120000, &app, [&] {
        error = QStringLiteral("no end within 120 s");
        app.quit();
    });
    QElapsedTimer clock;
    clock.start();
    transfer.Download(lmt::update::RequestUrl(*lmt::update::UpdateBaseUrl(base),
                                              lmt::update::ServerInstallerPath()),
                      target);
    app.exec();
    const qint64 ms = clock.elapsed();
    const double after = PeakRssMb();
    site.terminate();
    site.waitForFinished(5000);
    std::printf("download of %lld MB: %s in %lld ms; file %lld bytes\n", mb,
                ok ? "complete" : qPrintable(QStringLiteral("failed (") + error + u')'), ms,
                QFileInfo(target).size());
    // With 64 MB and a peak that rises from 20 to 52 MB, the growth is 32 MB, or 0.50 x the file.
    std::printf("peak RSS before %.1f MB, after %.1f MB, growth %.1f MB (%.2f x the file)\n",
                before, after, after - before, (after - before) / double(mb));
    // Only the result of the download sets the exit code; the memory figures are reported but
    // never checked here.
    return ok ? 0 : 1;
}
