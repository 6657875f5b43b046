/*
 * Runs a firmware upload from the command line. The HEX file is checked first; then a serial
 * engine, firmware session and audit trail are wired together and a port is opened. A Qt event
 * loop runs until a signal handler calls QCoreApplication::exit with the exit code. The upload
 * starts when the link reports the limiter, or when linkWaitMs passes without it, whichever comes
 * first. Progress goes to stdout in ten-percent steps; steps and errors go to stderr.
 */
#include "UploadCommand.h"

#include "Prompts.h"
#include "QtSerialLine.h"
#include "TerminationSignals.h"
#include <core/FirmwareSession.h>
#include <core/MonitorHub.h>
#include <core/SerialEngine.h>
#include <core/ServerSettings.h>
#include <core/audit/AuditTrail.h>
#include <core/firmware/HexImage.h>

#include <Clock.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace lmt::server {

namespace {

// The file is judged before the port is opened: a file that cannot be
// flashed as a whole must not cost the limiter a login, let alone a reset.
// Empty when the file is fit to upload.
QString CheckFirmwareFile(const QString& path) {
    // A file that cannot be opened yields OpenErrorText; a HEX parse failure yields the
    // invalid-file step text followed by the reader's own error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OpenErrorText(path);
    const HexReadResult result = ReadHexImage(file);
    if (!result.Ok)
        return FirmwareUpload::StepText(FirmwareUpload::Step::InvalidFile) + QStringLiteral(": ") +
               result.Error;
    return {};
}

} // namespace

int RunUploadCommand(const QString& file, const QStringList& ports, const QString& configDir,
                     int linkWaitMs) {
    // The check comes before any engine, audit or port object exists, so a bad file returns 1
    // without touching the serial line.
    if (const QString problem = CheckFirmwareFile(file); !problem.isEmpty()) {
        std::fprintf(stderr, "lmtserver: firmware upload failed: %s\n", qPrintable(problem));
        return 1;
    }
    QtSerialLine line;
    MonitorHub monitors;
    SerialEngine engine(line, monitors);
    ConsolePrompts prompts;
    FirmwareSession session(engine, prompts);
    AuditTrail audit(monitors, SystemClock::Instance());
    audit.Open(configDir, ServerSettings(configDir).AuditRequired());
    session.SetAudit(&audit);
    // Only a non-empty problem is printed; an empty one is ignored.
    QObject::connect(&audit, &AuditTrail::ProblemChanged, [](const QString& problem) {
        if (!problem.isEmpty())
            std::fprintf(stderr, "lmtserver: the audit log cannot be written: %s\n",
                         qPrintable(problem));
    });
    TerminationSignals stopSignals;
    int rc = 1;

    engine.SetPortList(ports);
    if (!engine.OpenFirstPort()) {
        std::fprintf(stderr, "lmtserver: no serial port of %s opens\n",
                     qPrintable(ports.join(QStringLiteral(", "))));
        return 1;
    }

    FirmwareUpload& upload = session.Upload();
    // Starts at -10 so that the first 0 % step is greater and gets printed.
    int shownPercent = -10;
    QObject::connect(&upload, &FirmwareUpload::StepChanged, [](FirmwareUpload::Step step) {
        std::fprintf(stderr, "lmtserver: %s\n", qPrintable(FirmwareUpload::StepText(step)));
    });
    QObject::connect(&upload, &FirmwareUpload::ProgressChanged, [&](qint64 value, qint64 maximum) {
        // Only progress of the firmware step is shown; a maximum of zero or less would make the
        // division below invalid.
        if (upload.CurrentStep() != FirmwareUpload::Step::UploadingFirmware || maximum <= 0)
            return;
        // Integer division rounds down to a multiple of ten: 457 of 1000 gives 45, then 40. The
        // test below prints each step once and never goes backwards.
        const int percent = int(value * 100 / maximum) / 10 * 10;
        if (percent <= shownPercent)
            return;
        shownPercent = percent;
        std::printf("%d %%\n", percent);
        std::fflush(stdout);
    });
    QObject::connect(&session, &FirmwareSession::CouldNotBegin, [&] {
        // The reason is chosen in order: the session's refusal, then the upload's error text, then
        // the file's open error when the upload gave no text.
        const QString why = !session.Refusal().isEmpty()   ? session.Refusal()
                            : upload.ErrorText().isEmpty() ? OpenErrorText(file)
                                                           : upload.ErrorText();
        std::fprintf(stderr, "lmtserver: the upload did not begin: %s\n", qPrintable(why));
        QCoreApplication::exit(1);
    });
    // The session is released before the loop ends. On success a final "100 %" is printed if the
    // steps stopped short of it, and only then is rc set to 0.
    QObject::connect(&session, &FirmwareSession::Finished, [&](bool ok) {
        session.Release();
        if (ok) {
            if (shownPercent < 100)
                std::printf("100 %%\n");
            rc = 0;
        } else {
            std::fprintf(stderr, "lmtserver: firmware upload failed: %s\n",
                         qPrintable(upload.ErrorText()));
        }
        std::fflush(stdout);
        QCoreApplication::exit(rc);
    });
    // During a running upload a termination signal aborts the upload instead of exiting, so the
    // handlers above print the outcome; otherwise the loop ends with 1.
    QObject::connect(&stopSignals, &TerminationSignals::Requested, [&](int) {
        if (upload.Running())
            upload.Abort(QStringLiteral("Upload aborted"));
        else
            QCoreApplication::exit(1);
    });

    // The limiter is reset through the link, so it is found first. Without it
    // a bootloader may still be waiting from an upload that broke off: the
    // upload then goes on as in service mode and looks for it.
    bool started = false;
    // The timer and the link state can both fire; the started flag lets only the first one begin
    // the upload.
    auto start = [&](bool connected) {
        if (started)
            return;
        started = true;
        FirmwareUpload::Options options;
        options.Start = FirmwareUpload::Entry::Reset;
        // Without a confirmed link the upload runs in service mode, after a note naming the port.
        options.ServiceMode = !connected;
        if (!connected)
            std::fprintf(stderr,
                         "lmtserver: no limiter answers on %s; looking for a waiting "
                         "bootloader\n",
                         qPrintable(engine.PortName()));
        session.Start(file, options);
    };
    QTimer linkWait;
    linkWait.setSingleShot(true);
    QObject::connect(&linkWait, &QTimer::timeout, [&] { start(false); });
    QObject::connect(&engine, &SerialEngine::LinkStateChanged, [&](LinkState state) {
        if (state == LinkState::ConnectedToLimiter)
            start(true);
    });
    engine.Start();
    linkWait.start(linkWaitMs);
    // exec returns the code passed to QCoreApplication::exit; the engine is stopped only after the
    // loop has ended.
    const int code = QCoreApplication::exec();
    engine.Stop();
    return code;
}

} // namespace lmt::server
