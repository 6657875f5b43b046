#pragma once

#include <Prompts.h>
#include <core/CheckMoment.h>
#include <core/UpdateClient.h>
#include <core/UpdateRequests.h>

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace lmt {
class Clock;
}

namespace lmt::server {

class MonitorHub;
class SerialEngine;
class SerialNumberService;
class ServerSettings;
struct FirmwareInfo;

// The server's side of the update service, without windows: the daily
// check at a moment that wanders one minute earlier each day, the check after
// the limiter's firmware version arrives, the pending server and firmware
// updates with the state of their three menu entries, release notes, the
// downloads (the firmware file checked before it is offered for an upload),
// a new serial number for a limiter that has none, and the external address.
// Everything it finds goes to the network monitor; the desktop shows the same
// through Report as boxes, the headless service only logs it.
class UpdateService : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int tickMs = 1000;             // looks at the clock this often
        int firmwareInfoWaitMs = 5000; // the 84 answer to a serial-number request's 83
        int serialWriteWaitMs = 5000;  // the new number's write to leave the queue
    };
    // The firmware file is Intel HEX of a few ten kilobytes.
    static constexpr qint64 MaxFirmwareFile = update::UpdateClient::MaxFirmwareFile;

    UpdateService(SerialEngine& engine, SerialNumberService& serials, MonitorHub& monitors,
                  ServerSettings& settings, const Clock& clock, QObject* parent = nullptr);
    UpdateService(SerialEngine& engine, SerialNumberService& serials, MonitorHub& monitors,
                  ServerSettings& settings, const Clock& clock, Timing timing,
                  QObject* parent = nullptr);
    ~UpdateService() override;

    // Reads the auto-update setting, draws the daily check moment and starts
    // looking at the clock.
    void Start();
    void Stop();
    const update::CheckMoment& Moment() const { return moment_; }
    void SetMoment(update::CheckMoment moment) { moment_ = moment; }
    // Looks at the clock once (the timer does this every tick).
    void Tick();

    // "Enable auto update": kept in LMT9Server.ini.
    bool AutoUpdate() const { return autoUpdate_; }
    void SetAutoUpdate(bool on);

    // Requests 5 and, with the limiter's firmware known, 6. manual: say so
    // when nothing is found. False while a check runs.
    bool Check(bool manual);
    bool Checking() const { return checking_; }

    bool ServerUpdatePending() const { return serverPending_; }
    bool FirmwareUpdatePending() const { return firmwarePending_; }
    // "Show update information" and "Download new updates".
    bool InformationEnabled() const { return informationEnabled_; }
    // "Update firmware".
    bool UpdateFirmwareEnabled() const { return updateFirmwareEnabled_; }

    // Requests 7 and 8: ReleaseNotes follows.
    void ShowUpdateInformation();

    // Downloads into the chosen file (requests 9 and 10). False while one
    // runs. The file the user had there stays as it was unless the whole
    // download (for the firmware: a usable image) is in.
    bool DownloadServer(const QString& path);
    bool DownloadFirmware(const QString& path);
    bool Downloading() const { return client_.Downloading(); }
    // The download window's Cancel: nothing is replaced and the update stays
    // pending.
    void CancelDownload() { client_.CancelDownload(); }
    // The last downloaded firmware file that proved to be a usable Intel HEX
    // image; empty when there is none.
    const QString& FirmwareFile() const { return firmwareFile_; }

    // A new serial number from the update server, written to the limiter
    // (only while connected to it). The desktop asks first when the limiter
    // has a number. False when it could not start.
    bool ObtainSerialNumber();
    // Request 12.
    void RequestExternalAddress();

    // The update server: [Updates] UpdateServer of LMT9Server.ini.
    std::optional<QUrl> BaseUrl() const;
    QNetworkAccessManager& Network() { return client_.Network(); }
    // The requests themselves (tests shorten their time-outs here).
    update::UpdateClient& Client() { return client_; }

Q_SIGNALS:
    // version: "h.l.b" as the update server names it; empty when it does not.
    void ServerUpdateFound(const QString& version);
    void FirmwareUpdateFound(const QString& version);
    // The menu entries' state changed.
    void EntriesChanged();
    void CheckFinished();
    void ReleaseNotes(const QString& text);
    void DownloadConnected();
    void DownloadProgress(qint64 received, qint64 total);
    // ok: the file is complete (and, for the firmware, usable).
    void DownloadFinished(bool ok, lmt::update::Request which, const QString& path);
    // A message for the user (the desktop shows it in a box).
    void Report(lmt::Prompts::Kind kind, const QString& caption, const QString& text);
    void SerialRequestChanged(bool running);
    void AddressFound(const QString& address);

private:
    void Fetch(update::Request which, const QString& pathAndQuery,
               std::function<void(bool ok, const QByteArray& body, const QString& error)> done);
    void Tell(Prompts::Kind kind, const QString& caption, const QString& text);
    // A notice due once per reply line, told a few times at most.
    void TellRepeated(const QString& text, qsizetype times);
    // Notices of one reply: each in the monitor, a few of them as boxes.
    void TellEach(Prompts::Kind kind, const QString& caption, const QStringList& texts);
    void Failed(const update::FailureReaction& reaction);
    void FirmwareCheck(bool manual);
    // The version a found update brings, asked at `path`.
    void AskLatestVersion(const QString& path, std::function<void(const QString&)> done);
    void CheckDone();
    void OnFirmwareInfo(const FirmwareInfo& info, bool first);
    void OnLinkConnected();
    bool StartDownload(update::Request which, const QString& path);
    void DownloadDone(const update::UpdateResult& result);
    QString CheckFirmwareFile(const QString& path) const;
    void SerialFirmwareArrived();
    void SerialReply(bool ok, const QByteArray& body, const QString& error);
    void WriteNextSerial();
    void SerialAssigned();
    void EndSerialRequest();
    void SetEntries(bool information, bool updateFirmware);
    update::LimiterFirmware Firmware() const;

    SerialEngine& engine_;
    SerialNumberService& serials_;
    MonitorHub& monitors_;
    ServerSettings& settings_;
    const Clock& clock_;
    Timing timing_;
    update::UpdateClient client_;
    QTimer tick_;
    update::CheckMoment moment_;
    bool autoUpdate_ = false;
    bool checking_ = false;
    bool serverPending_ = false;
    bool firmwarePending_ = false;
    bool informationEnabled_ = false;
    bool updateFirmwareEnabled_ = false;
    QString firmwareFile_;

    // The serial-number request in its steps.
    enum class SerialStep { Idle, WaitFirmware, Asking, Writing };
    SerialStep serialStep_ = SerialStep::Idle;
    QTimer serialTimer_;
    QList<quint32> serialsToWrite_;
    quint32 writing_ = 0;
    quint64 writeTicket_ = 0;
    qsizetype serialsAssigned_ = 0; // written in this request
    QString lastAssigned_;          // its last box while boxes are held back
};

} // namespace lmt::server
