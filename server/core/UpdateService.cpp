/*
 * Runs the server's update checks, release notes, downloads, serial-number requests and
 * external-address lookup against the update server, reporting each result both as a
 * network-monitor line and through Report. A tick timer starts the automatic check once auto
 * update is on and the drawn moment is due. A check runs the server query, then the firmware query
 * when the limiter's version is known, and CheckDone clears the guard at the end. A serial request
 * walks Idle, WaitFirmware, Asking and Writing, driven by the engine's signals and one single-shot
 * timer, and always comes back to Idle through EndSerialRequest.
 */
#include "UpdateService.h"

#include "Commands.h"
#include <core/MonitorHub.h>
#include <core/SerialEngine.h>
#include <core/SerialNumberService.h>
#include <core/ServerSettings.h>
#include <core/firmware/HexImage.h>

#include <Clock.h>
#include <core/RepeatedNotice.h>
#include <core/UpdateReplies.h>

#include <QFile>

namespace lmt::server {

using update::Request;

namespace {
const QString NoServerUpdates = QStringLiteral("No server updates available.");
const QString NoFirmwareUpdates = QStringLiteral("No firmware updates available.");
} // namespace

// Delegates with the default Timing: a one-second tick and five-second waits for the firmware
// answer and for each serial write.
UpdateService::UpdateService(SerialEngine& engine, SerialNumberService& serials,
                             MonitorHub& monitors, ServerSettings& settings, const Clock& clock,
                             QObject* parent)
    : UpdateService(engine, serials, monitors, settings, clock, Timing{}, parent) {}

UpdateService::UpdateService(SerialEngine& engine, SerialNumberService& serials,
                             MonitorHub& monitors, ServerSettings& settings, const Clock& clock,
                             Timing timing, QObject* parent)
    : QObject(parent), engine_(engine), serials_(serials), monitors_(monitors), settings_(settings),
      clock_(clock), timing_(timing),
      client_(update::UpdateProfile::Server([&settings] { return settings.UpdateServer(); })),
      moment_(update::CheckMoment::Draw()) {
    connect(&tick_, &QTimer::timeout, this, &UpdateService::Tick);
    connect(&client_, &update::UpdateClient::DownloadConnected, this,
            &UpdateService::DownloadConnected);
    connect(&client_, &update::UpdateClient::DownloadProgress, this,
            &UpdateService::DownloadProgress);
    connect(&client_, &update::UpdateClient::DownloadFinished, this, &UpdateService::DownloadDone);
    // Only one serial step waits at a time, so one single-shot timer covers both the firmware
    // answer and each write.
    serialTimer_.setSingleShot(true);
    connect(&serialTimer_, &QTimer::timeout, this, [this] {
        // A timeout in Asking shows no box, because the timer was stopped when the firmware
        // arrived and the fetch reports its own failures.
        if (serialStep_ == SerialStep::WaitFirmware)
            Tell(Prompts::Kind::Warning, QStringLiteral("Request new serial?"),
                 QStringLiteral("The limiter did not report its firmware version."));
        else if (serialStep_ == SerialStep::Writing)
            Tell(Prompts::Kind::Warning, QStringLiteral("Request new serial?"),
                 QStringLiteral("The new serial number was not written to the limiter."));
        // A write that times out ends the whole request, and any numbers still queued are dropped.
        EndSerialRequest();
    });
    connect(&engine_, &SerialEngine::FirmwareInfoReceived, this, &UpdateService::OnFirmwareInfo);
    connect(&engine_, &SerialEngine::LinkConnected, this, &UpdateService::OnLinkConnected);
    connect(&serials_, &SerialNumberService::NewSerialNumberNeeded, this,
            [this] { ObtainSerialNumber(); });
    // Only the write now in progress is matched, by the ticket that serials_.Store returned. A
    // write that was not acknowledged is not counted, but the next number is still written.
    connect(&engine_, &SerialEngine::MessageFinished, this,
            [this](quint64 ticket, bool acknowledged) {
                if (serialStep_ != SerialStep::Writing || ticket != writeTicket_)
                    return;
                serialTimer_.stop();
                if (acknowledged)
                    SerialAssigned();
                WriteNextSerial();
            });
}

UpdateService::~UpdateService() = default;

// Start redraws the moment and rereads the setting, so a restart picks up the setting as it is
// now.
void UpdateService::Start() {
    autoUpdate_ = settings_.AutoUpdate();
    moment_ = update::CheckMoment::Draw();
    tick_.start(timing_.tickMs);
}

void UpdateService::Stop() {
    tick_.stop();
}

void UpdateService::Tick() {
    // A due tick that comes while a check runs does nothing, because Check returns false then.
    if (autoUpdate_ && moment_.Due(clock_.Now().time()))
        Check(false);
}

void UpdateService::SetAutoUpdate(bool on) {
    autoUpdate_ = on;
    settings_.SetAutoUpdate(on);
}

std::optional<QUrl> UpdateService::BaseUrl() const {
    return update::UpdateBaseUrl(settings_.UpdateServer());
}

update::LimiterFirmware UpdateService::Firmware() const {
    const FirmwareInfo& f = engine_.Firmware();
    return {f.major, f.minor, f.build, f.spc};
}

void UpdateService::Tell(Prompts::Kind kind, const QString& caption, const QString& text) {
    // The monitor takes single lines, so carriage returns become spaces there. The box keeps them
    // as line breaks, as in the server download's two-line notice.
    QString line = text;
    line.replace(u'\r', u' ');
    // Information goes to the monitor at level 1, and warnings go at level 0.
    monitors_.AddNetworkLine(kind == Prompts::Kind::Information ? 1 : 0, line);
    Q_EMIT Report(kind, caption, text);
}

void UpdateService::TellEach(Prompts::Kind kind, const QString& caption, const QStringList& texts) {
    for (const QString& text : texts)
        monitors_.AddNetworkLine(kind == Prompts::Kind::Information ? 1 : 0, text);
    // Every text reaches the monitor, but only the capped selection becomes boxes. An empty list
    // produces no lines and no boxes here.
    for (const QString& box : update::CappedNotices(texts))
        Q_EMIT Report(kind, caption, box);
}

void UpdateService::TellRepeated(const QString& text, qsizetype times) {
    for (const QString& box : update::RepeatedNotice(text, times))
        Tell(Prompts::Kind::Information, QStringLiteral("Information"), box);
}

void UpdateService::Failed(const update::FailureReaction& r) {
    // Each part of the reaction is optional, so an empty monitor line or box text just skips that
    // part.
    if (!r.monitorLine.isEmpty())
        monitors_.AddNetworkLine(0, r.monitorLine);
    if (!r.boxText.isEmpty())
        Q_EMIT Report(r.boxKind, r.boxCaption, r.boxText);
}

void UpdateService::Fetch(Request which, const QString& pathAndQuery,
                          std::function<void(bool, const QByteArray&, const QString&)> done) {
    // The failure is reported before done runs, and done runs on success and failure alike. The
    // check handlers ignore ok and read whatever body came back.
    client_.Fetch(which, pathAndQuery, [this, done](const update::UpdateResult& r) {
        if (!r.Ok())
            Failed(r.failure);
        done(r.Ok(), r.body, r.error);
    });
}

void UpdateService::SetEntries(bool information, bool updateFirmware) {
    // EntriesChanged fires only on a real change, so callers may set the same state again and
    // again.
    if (information == informationEnabled_ && updateFirmware == updateFirmwareEnabled_)
        return;
    informationEnabled_ = information;
    updateFirmwareEnabled_ = updateFirmware;
    Q_EMIT EntriesChanged();
}

// ---------------------------------------------------------------- checks

bool UpdateService::Check(bool manual) {
    // One check at a time: checking_ is cleared only by CheckDone, which every path of the check
    // reaches after the firmware step.
    if (checking_)
        return false;
    checking_ = true;
    monitors_.AddNetworkLine(1, QStringLiteral("Checking for updates"));
    Fetch(Request::ServerCheck, update::ServerCheckPath(),
          [this, manual](bool, const QByteArray& body, const QString&) {
              const QStringList lines = update::ReplyLines(body);
              bool found = false;
              // An empty reply counts once as nothing new. For example, the lines ["x", marker,
              // "y"] give found true and nothingNew 2.
              qsizetype nothingNew = lines.isEmpty() ? 1 : 0;
              for (const QString& line : lines) {
                  if (line == QLatin1String(update::ServerUpdateMarker))
                      found = true;
                  else
                      ++nothingNew;
              }
              // A manual check gives the notice once per non-marker line, even when an update was
              // found among the lines.
              if (manual)
                  TellRepeated(NoServerUpdates, nothingNew);
              if (!found) {
                  FirmwareCheck(manual);
                  return;
              }
              serverPending_ = true;
              // The information entry is enabled here, and the firmware entry keeps its state
              // until the firmware query answers.
              SetEntries(true, updateFirmwareEnabled_);
              monitors_.AddNetworkLine(1, QStringLiteral("Server updates available!"));
              // The firmware check runs whether or not a version name came back.
              AskLatestVersion(update::LatestServerVersionPath(),
                               [this, manual](const QString& version) {
                                   Q_EMIT ServerUpdateFound(version);
                                   FirmwareCheck(manual);
                               });
          });
    return true;
}

void UpdateService::FirmwareCheck(bool manual) {
    // With no firmware version known, no firmware request is made. When the first firmware info
    // arrives later, OnFirmwareInfo starts a new check.
    if (!engine_.Firmware().valid) {
        CheckDone();
        return;
    }
    const std::optional<quint32> serial = serials_.Number();
    Fetch(Request::FirmwareCheck, update::FirmwareCheckPath(Firmware(), serial),
          [this, manual](bool, const QByteArray& body, const QString&) {
              QStringList lines = update::ReplyLines(body);
              if (lines.isEmpty())
                  lines.append(QString()); // an empty reply counts as "nothing new"
              // Every line counts in order: the last one decides whether
              // "Update firmware" stays enabled.
              bool found = false;
              qsizetype nothingNew = 0;
              // Lines [marker, "x"] set found and firmwarePending_, yet leave Update firmware
              // disabled with nothingNew 1. Lines ["x", marker] leave it enabled.
              for (const QString& line : lines) {
                  if (line == QLatin1String(update::FirmwareUpdateMarker)) {
                      found = true;
                      SetEntries(true, true);
                  } else {
                      ++nothingNew;
                      SetEntries(informationEnabled_, false);
                  }
              }
              if (manual)
                  TellRepeated(NoFirmwareUpdates, nothingNew);
              if (!found) {
                  CheckDone();
                  return;
              }
              firmwarePending_ = true;
              monitors_.AddNetworkLine(1, QStringLiteral("Firmware updates available!"));
              AskLatestVersion(update::LatestFirmwareVersionPath(), [this](const QString& version) {
                  Q_EMIT FirmwareUpdateFound(version);
                  CheckDone();
              });
          });
}

void UpdateService::AskLatestVersion(const QString& path,
                                     std::function<void(const QString&)> done) {
    // The notice names the version when the update server says which; a
    // failure here only leaves it unnamed.
    client_.Fetch(Request::LatestVersion, path, [done](const update::UpdateResult& r) {
        // This goes straight to client_ instead of Fetch, so a failure produces neither a monitor
        // line nor a box, and done gets an empty version.
        done(r.Ok() ? update::LatestVersionText(r.body) : QString());
    });
}

void UpdateService::CheckDone() {
    // This is the only place checking_ is cleared, so every check path must end here or no later
    // check can start.
    checking_ = false;
    Q_EMIT CheckFinished();
}

void UpdateService::OnFirmwareInfo(const FirmwareInfo&, bool first) {
    // The serial request's firmware wait ends here: the timer is stopped before the step changes,
    // so its warning cannot fire afterwards.
    if (serialStep_ == SerialStep::WaitFirmware) {
        serialTimer_.stop();
        SerialFirmwareArrived();
    }
    // When first is true, the automatic check runs even with auto update off. It is dropped if a
    // check is already running.
    if (first)
        Check(false);
}

// Only the firmware flag is reset here. Neither the server flag nor the menu entries change.
void UpdateService::OnLinkConnected() {
    // Another limiter may be on the line now: its firmware is looked at anew.
    firmwarePending_ = false;
}

// ---------------------------------------------------------------- release notes

void UpdateService::ShowUpdateInformation() {
    // The firmware notes are fetched only with the version known and a firmware update pending.
    // Otherwise the server text, possibly empty, is emitted as it came.
    auto firmwareNotes = [this](const QString& serverText) {
        if (!engine_.Firmware().valid || !firmwarePending_) {
            Q_EMIT ReleaseNotes(serverText);
            return;
        }
        Fetch(Request::FirmwareWhatsNew, update::FirmwareWhatsNewPath(Firmware()),
              [this](bool, const QByteArray& body, const QString&) {
                  Q_EMIT ReleaseNotes(update::ReplyText(body));
              });
    };
    // With no server update pending, the server fetch is skipped and the firmware step starts with
    // an empty text.
    if (!serverPending_) {
        firmwareNotes(QString());
        return;
    }
    Fetch(Request::ServerWhatsNew, update::ServerWhatsNewPath(),
          [firmwareNotes](bool, const QByteArray& body, const QString&) {
              firmwareNotes(update::ReplyText(body));
          });
}

// ---------------------------------------------------------------- downloads

bool UpdateService::DownloadServer(const QString& path) {
    return StartDownload(Request::ServerInstaller, path);
}

bool UpdateService::DownloadFirmware(const QString& path) {
    return StartDownload(Request::FirmwareFile, path);
}

bool UpdateService::StartDownload(Request which, const QString& path) {
    if (which == Request::FirmwareFile)
        // Looked at before it takes the name: a file that is no firmware
        // never replaces one that is, and nobody uploads it later.
        return client_.Download(
            which, update::FirmwareFilePath(), path,
            [this](const QString& downloaded) { return CheckFirmwareFile(downloaded); });
    // The server installer is saved without any check of its content.
    return client_.Download(which, update::ServerInstallerPath(), path);
}

// An empty text means the file is usable. Any other text explains the refusal: open failed, the
// HEX read failed, or the image has zero blocks to send.
QString UpdateService::CheckFirmwareFile(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const HexReadResult r = ReadHexImage(file);
    if (!r.Ok)
        return r.Error;
    if (r.Image.BlocksToSend() == 0)
        return QStringLiteral("it holds no program for the limiter");
    return {};
}

void UpdateService::DownloadDone(const update::UpdateResult& result) {
    using Outcome = update::UpdateResult::Outcome;
    const bool firmware = result.request == Request::FirmwareFile;
    switch (result.outcome) {
    case Outcome::Done:
        // Only a finished firmware download updates firmwareFile_. A refused file leaves the
        // previous usable one in place.
        if (firmware)
            firmwareFile_ = result.path;
        Tell(Prompts::Kind::Information, QStringLiteral("Done."),
             firmware
                 ? QStringLiteral("Downloading done.")
                 : QStringLiteral("Downloading done.\rYou can now unzip and install the file"));
        break;
    case Outcome::Refused:
        Tell(Prompts::Kind::Warning, QStringLiteral("Done."),
             QStringLiteral("The downloaded firmware file is not usable: ") + result.error);
        break;
    case Outcome::Failed:
        Failed(result.failure);
        break;
    // This is the only outcome that keeps the update pending and the entries as they are.
    case Outcome::Cancelled:
        // Given up by the user: the update is still there to be fetched.
        monitors_.AddNetworkLine(1, QStringLiteral("Download cancelled: ") + result.path);
        Q_EMIT DownloadFinished(false, result.request, result.path);
        return;
    }
    // Done, Refused and Failed all clear the pending flag of their kind.
    if (firmware)
        firmwarePending_ = false;
    else
        serverPending_ = false;
    // The information entry goes off only when neither kind is pending. Update firmware keeps its
    // state.
    if (!serverPending_ && !firmwarePending_)
        SetEntries(false, updateFirmwareEnabled_);
    Q_EMIT DownloadFinished(result.Ok(), result.request, result.path);
}

// ---------------------------------------------------------------- serial number

bool UpdateService::ObtainSerialNumber() {
    SerialNumberService& serials = serials_;
    // A request needs the limiter connected, no request running in SerialNumberService, and this
    // service idle. Otherwise nothing starts.
    if (engine_.State() != LinkState::ConnectedToLimiter || serials.RequestRunning() ||
        serialStep_ != SerialStep::Idle)
        return false;
    serials.SetRequestRunning(true);
    Q_EMIT SerialRequestChanged(true);
    monitors_.AddNetworkLine(1, QStringLiteral("Requesting a new serial number"));
    serialStep_ = SerialStep::WaitFirmware;
    // The old info is cleared before asking, so the version sent to the update server is the one
    // the limiter reports for this request.
    engine_.ClearFirmwareInfo();
    engine_.QueueMessage(LimiterMessage::Make({Cmd::RequestFirmware}), Origin::Server);
    serialTimer_.start(timing_.firmwareInfoWaitMs);
    return true;
}

void UpdateService::SerialFirmwareArrived() {
    // No timer runs in Asking: the fetch ends with either a reply or a reported failure.
    serialStep_ = SerialStep::Asking;
    Fetch(Request::NewSerial, update::NewSerialPath(Firmware()),
          [this](bool ok, const QByteArray& body, const QString& error) {
              SerialReply(ok, body, error);
          });
}

void UpdateService::SerialReply(bool ok, const QByteArray& body, const QString&) {
    // A failed fetch leaves the list empty, so WriteNextSerial ends the request at once.
    serialsToWrite_.clear();
    serialsAssigned_ = 0;
    if (ok) {
        QStringList unfit;
        // Lines with no serial are skipped silently, and out-of-range numbers get a warning each.
        // For example, ["x", a number too large, a fitting one] queues one write and gives one
        // warning.
        for (const QString& line : update::ReplyLines(body)) {
            const std::optional<qint64> n = update::SerialFromLine(line);
            if (!n)
                continue;
            if (!update::FitsSerialNumber(*n)) {
                unfit << QStringLiteral("The serial number %1 does not fit the limiter.").arg(*n);
                continue;
            }
            serialsToWrite_.append(quint32(*n));
        }
        TellEach(Prompts::Kind::Warning, QStringLiteral("Request new serial?"), unfit);
        // The "unable" warning appears only when the reply had no lines at all, not when none of
        // its lines held a usable number.
        if (update::ReplyLines(body).isEmpty())
            Tell(Prompts::Kind::Warning, QStringLiteral("Request new serial?"),
                 QStringLiteral("Unable to get a serialnumber!"));
    }
    WriteNextSerial();
}

void UpdateService::WriteNextSerial() {
    // The link is checked before every write, so a link lost mid-list ends the request with the
    // remaining numbers unwritten.
    if (serialsToWrite_.isEmpty() || engine_.State() != LinkState::ConnectedToLimiter) {
        EndSerialRequest();
        return;
    }
    serialStep_ = SerialStep::Writing;
    writing_ = serialsToWrite_.takeFirst();
    // The ticket is kept so the MessageFinished handler can tell this write from other messages.
    writeTicket_ = serials_.Store(writing_);
    serialTimer_.start(timing_.serialWriteWaitMs);
}

void UpdateService::SerialAssigned() {
    // Every number written goes to the monitor; a reply of many numbers
    // gives a few boxes, the last of them once the writes are over.
    const QString text = QStringLiteral("Serial number: ") + QString::number(writing_);
    monitors_.AddNetworkLine(1, text);
    // With MaxRepeatedNotices as M, numbers 1 to M-1 get a box at once, and from the M-th on only
    // the newest is held. If M were 3 and five were written, boxes appear for the first two, and
    // at the end LastOfMany(fifth, 2) is shown.
    if (++serialsAssigned_ < update::MaxRepeatedNotices)
        Q_EMIT Report(Prompts::Kind::Information, QStringLiteral("New serial assigned"), text);
    else
        lastAssigned_ = text;
}

void UpdateService::EndSerialRequest() {
    // A count of exactly M shows the held box unchanged, and a larger count adds how many beyond M
    // were written.
    if (serialsAssigned_ >= update::MaxRepeatedNotices)
        Q_EMIT Report(
            Prompts::Kind::Information, QStringLiteral("New serial assigned"),
            serialsAssigned_ == update::MaxRepeatedNotices
                ? lastAssigned_
                : update::LastOfMany(lastAssigned_, serialsAssigned_ - update::MaxRepeatedNotices));
    // Every way out of a request comes here: a timeout, an empty or finished list, a lost link or
    // a failed fetch. The step, list, timer and the shared running flag are all reset together.
    serialsAssigned_ = 0;
    serialTimer_.stop();
    serialStep_ = SerialStep::Idle;
    serialsToWrite_.clear();
    serials_.SetRequestRunning(false);
    Q_EMIT SerialRequestChanged(false);
}

// ---------------------------------------------------------------- external address

void UpdateService::RequestExternalAddress() {
    Fetch(Request::ExternalAddress, update::ExternalAddressPath(),
          [this](bool, const QByteArray& body, const QString&) {
              QStringList found;
              // Lines with no address are skipped. Each address found is both emitted and
              // announced, and a reply with none gives no notice.
              for (const QString& line : update::ReplyLines(body)) {
                  if (const std::optional<QString> address = update::AddressFromLine(line)) {
                      found << QStringLiteral("Your external IP-adres is: ") + *address;
                      Q_EMIT AddressFound(*address);
                  }
              }
              TellEach(Prompts::Kind::Information, QStringLiteral("IP Request"), found);
          });
}

} // namespace lmt::server
