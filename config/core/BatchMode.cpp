#include <core/BatchMode.h>

#include <core/CommandLink.h>
#include <core/ConfigFile.h>
#include <core/ConfigImage.h>
#include <core/ConfigTransfer.h>
#include <core/LocalTime.h>
#include <core/Settings.h>
#include <core/Texts.h>

#include <Clock.h>
#include <Prompts.h>
#include <Wait.h>

#include <QLocale>

#include <cstdio>

namespace lmt::config {

namespace {

// Messages as on the console; a success is news, not a failure, so it goes to
// standard output.
class BatchPrompts : public ConsolePrompts {
public:
    Button Ask(Kind kind, const QString& caption, const QString& text, Buttons buttons,
               Button defaultButton) override {
        if (kind != Kind::Information)
            return ConsolePrompts::Ask(kind, caption, text, buttons, defaultButton);
        std::printf("%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        return defaultButton;
    }
};

// Every wait of a transfer has its own time-out; this only guards against a
// line that keeps a begun reply alive for ever.
constexpr int OperationLimitMs = 15 * 60 * 1000;

int Fail(const QString& message) {
    std::fprintf(stderr, "lmtconfig: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int RunBatch(const BatchOptions& o, SerialLine& line, const Clock& clock) {
    const bool download = !o.DownloadFile.isEmpty();
    if (download == !o.UploadFile.isEmpty())
        return Fail(QStringLiteral("give either --download FILE or --upload FILE"));
    if (o.Port.isEmpty())
        return Fail(QStringLiteral("--port DEVICE is needed"));

    const Settings settings(Settings::PathIn(o.ConfigDir));
    ProgramLanguage language(settings.StartUpLanguage(QLocale::system()));
    ConfigImage image;
    ResetToDefaults(image, TodayUtc(clock), language.Text(txt::DefaultSettings));
    image.OperatorName = o.HasOperator ? o.OperatorName : settings.OperatorName();

    if (!download) {
        QString error;
        if (!LoadConfigFile(o.UploadFile, image, TodayUtc(clock), &error))
            return Fail(QStringLiteral("cannot load %1: %2").arg(o.UploadFile, error));
    }

    BatchPrompts prompts;
    CommandLink link(line);
    ConfigTransfer transfer(link, image, prompts, language, clock);
    bool ok = false;
    bool finished = false;
    QObject::connect(&transfer, &ConfigTransfer::Finished, [&](bool result) {
        ok = result;
        finished = true;
    });
    if (download)
        transfer.Download(o.Port);
    else
        transfer.Upload(o.Port);
    if (!finished && !WaitForSignal(&transfer, &ConfigTransfer::Finished, OperationLimitMs,
                                    [&] { return finished; })) {
        link.Close();
        return Fail(
            QStringLiteral("the limiter on %1 kept the line busy for too long").arg(o.Port));
    }
    if (!ok)
        return 1; // the message is already on standard error

    if (download) {
        // Values out of range (named on standard error by the transfer) are
        // saved as the limiter holds them: its table may be the only copy of
        // its settings. The loader refuses such a file until they are mended,
        // and the exit code says the download is not a usable file.
        const QStringList faults = DeviceTableFaults(transfer.Table());
        QString error;
        if (!SaveConfigFile(o.DownloadFile, EncodeDownloadedFile(image, transfer.Table()), &error))
            return Fail(QStringLiteral("cannot write %1: %2").arg(o.DownloadFile, error));
        const DeviceInfo& d = image.Device;
        std::printf("Downloaded %s to %s (last updated by \"%s\" on %04d-%02d-%02d, status %d)\n",
                    o.Port.toLocal8Bit().constData(), o.DownloadFile.toLocal8Bit().constData(),
                    d.LastUpdatedBy.trimmed().toLocal8Bit().constData(), d.Year, d.Month, d.Day,
                    int(d.Status));
        std::fflush(stdout);
        if (!faults.isEmpty())
            return Fail(QStringLiteral("%1 keeps the values out of range as the limiter holds "
                                       "them; lmtconfig will not load it until they are mended")
                            .arg(o.DownloadFile));
    }
    return 0;
}

} // namespace lmt::config
