/*
 * Connects the main window's update menu entries to the server's UpdateService. What the service
 * reports is shown in notice, release-note and download windows that this object owns. Menu
 * actions call into the service, and the service's signals come back to refresh which entries are
 * enabled, present notices, fill the release notes and drive the download window. "Download new
 * updates" is a short sequence: it records which downloads are pending and offers the server file,
 * then the firmware file, through a save dialog. It starts one download at a time and resumes from
 * DownloadFinished until nothing is left and DownloadsDone is sent.
 */
#include "ServerUpdateMenus.h"

#include <core/SerialEngine.h>
#include <core/SerialNumberService.h>
#include <core/Server.h>
#include <core/UpdateService.h>
#include <ui/AppIcons.h>
#include <ui/MainWindow.h>
#include <ui/UploadController.h>

#include <Prompts.h>
#include <core/UpdateReplies.h>
#include <ui/DownloadWindow.h>
#include <ui/ReleaseNotesWindow.h>
#include <ui/UpdateNoticeWindow.h>

#include <QAction>
#include <QMenu>

namespace lmt::server {

ServerUpdateMenus::ServerUpdateMenus(Server& server, MainWindow& window, Prompts& prompts,
                                     UploadController& uploads, SaveChooser chooseSave,
                                     QObject* parent)
    : QObject(parent), server_(server), service_(server.Updates()), window_(window),
      prompts_(prompts), uploads_(uploads), chooseSave_(std::move(chooseSave)),
      serverNotice_(std::make_unique<update::UpdateNoticeWindow>(QStringLiteral("TUpdateWindow"))),
      firmwareNotice_(
          std::make_unique<update::UpdateNoticeWindow>(QStringLiteral("TFirmwareUpdateWindow"))),
      information_(std::make_unique<update::ReleaseNotesWindow>(QStringLiteral("TUpdateInfo"))),
      download_(std::make_unique<update::DownloadWindow>(update::DownloadWindow::Kind::Server)) {
    serverNotice_->SetTexts(QStringLiteral("Updates available"),
                            QStringLiteral("LMT9 server updates available!"),
                            QStringLiteral("Close"));
    firmwareNotice_->SetTexts(QStringLiteral("Updates available"),
                              QStringLiteral("LMT9 firmware updates available!"),
                              QStringLiteral("Close"));
    information_->SetTexts(QStringLiteral("Update information"), QStringLiteral("Close"));
    // The program's windows all carry its icon, these too.
    for (QWidget* w : std::initializer_list<QWidget*>{serverNotice_.get(), firmwareNotice_.get(),
                                                      information_.get(), download_.get()})
        w->setWindowIcon(ApplicationIcon());

    const MainMenu& m = window_.Menu();
    // These four entries are enabled here unconditionally; the others follow the service's state
    // in RefreshEntries.
    for (QAction* a : {m.whatIsMyIp, m.enableAutoUpdate, m.checkForUpdates, m.getNewSerial})
        a->setEnabled(true);
    RefreshEntries();

    connect(m.enableAutoUpdate, &QAction::triggered, this,
            [this](bool on) { service_.SetAutoUpdate(on); });
    connect(m.checkForUpdates, &QAction::triggered, this, [this] { service_.Check(true); });
    connect(m.showUpdateInformation, &QAction::triggered, this,
            [this] { service_.ShowUpdateInformation(); });
    connect(m.downloadNewUpdates, &QAction::triggered, this,
            &ServerUpdateMenus::DownloadNewUpdates);
    connect(m.whatIsMyIp, &QAction::triggered, this, [this] { service_.RequestExternalAddress(); });
    connect(m.getNewSerial, &QAction::triggered, this, &ServerUpdateMenus::GetNewSerial);

    connect(&service_, &UpdateService::EntriesChanged, this, &ServerUpdateMenus::RefreshEntries);
    // The notice's own text stays as it is; the version found goes on a line
    // of its own below it.
    const auto present = [](update::UpdateNoticeWindow& notice, const QString& version) {
        // An empty version clears the line, so a notice without a version does not keep an older
        // one.
        notice.SetVersionLine(version.isEmpty() ? QString()
                                                : QStringLiteral("Version found: ") + version);
        notice.Present();
    };
    connect(&service_, &UpdateService::ServerUpdateFound, this,
            [this, present](const QString& version) { present(*serverNotice_, version); });
    connect(&service_, &UpdateService::FirmwareUpdateFound, this,
            [this, present](const QString& version) { present(*firmwareNotice_, version); });
    connect(&service_, &UpdateService::ReleaseNotes, this, [this](const QString& text) {
        information_->SetNotes(text);
        information_->show();
        information_->raise();
    });
    // A box waits until the service has finished the step that reported it.
    connect(
        &service_, &UpdateService::Report, this,
        [this](Prompts::Kind kind, const QString& caption, const QString& text) {
            // The box has only an Ok button, with Ok as the default; the answer is not used.
            prompts_.Ask(kind, caption, text, Prompts::Ok, Prompts::Ok);
        },
        Qt::QueuedConnection);
    connect(&service_, &UpdateService::SerialRequestChanged, this,
            [this](bool running) { window_.Menu().eraseSerial->setEnabled(!running); });

    connect(&service_, &UpdateService::DownloadConnected, this, [this] {
        download_->SetStatus(QStringLiteral("Downloading file"));
        download_->Connected(); // the speed counts from here, as the client's
    });
    connect(&service_, &UpdateService::DownloadProgress, download_.get(),
            &update::DownloadWindow::SetProgress);
    connect(download_.get(), &update::DownloadWindow::CancelClicked, &service_,
            &UpdateService::CancelDownload);
    connect(&service_, &UpdateService::DownloadFinished, this, [this] {
        download_->Finished();
        download_->SetStatus(QStringLiteral("Done!"));
        download_->hide();
        // The next file once the box about this one has been seen.
        QMetaObject::invokeMethod(this, &ServerUpdateMenus::DownloadNext, Qt::QueuedConnection);
    });
}

ServerUpdateMenus::~ServerUpdateMenus() = default;

void ServerUpdateMenus::RefreshEntries() {
    const MainMenu& m = window_.Menu();
    m.showUpdateInformation->setEnabled(service_.InformationEnabled());
    // Downloading is offered under the same condition as showing the update information.
    m.downloadNewUpdates->setEnabled(service_.InformationEnabled());
    m.updatesUpdateFirmware->setEnabled(service_.UpdateFirmwareEnabled());
}

void ServerUpdateMenus::DownloadNewUpdates() {
    // A click during a download does nothing, so the sequence is not restarted midway.
    if (service_.Downloading())
        return;
    offerServer_ = service_.ServerUpdatePending();
    offerFirmware_ = service_.FirmwareUpdatePending();
    DownloadNext();
}

void ServerUpdateMenus::DownloadNext() {
    while (offerServer_ || offerFirmware_) {
        const bool server = offerServer_;
        (server ? offerServer_ : offerFirmware_) = false;
        const QString path =
            server
                ? chooseSave_(QStringLiteral("Install.zip"), QStringLiteral("WinZIP file (*.zip)"))
                : chooseSave_(QStringLiteral("LMT9.SSF"),
                              QStringLiteral("LMT software file (*.ssf *.SSF)"));
        if (path.isEmpty())
            continue; // the flag stays set for another time
        download_->SetStatus(QStringLiteral("Connecting to server"));
        download_->show();
        if (server)
            service_.DownloadServer(path);
        else
            service_.DownloadFirmware(path);
        // Only one download runs at a time; DownloadFinished queues the next call of this method.
        return;
    }
    // Also reached at once when nothing was pending, or when every offer was cancelled.
    Q_EMIT DownloadsDone();
}

void ServerUpdateMenus::UpdateFirmware() {
    // The downloaded file when there is one that passed its check; otherwise
    // the upload asks for a file as always.
    if (!service_.FirmwareFile().isEmpty())
        uploads_.UseFileOnce(service_.FirmwareFile());
    // Start follows UseFileOnce, so this start is the one that can use the file.
    uploads_.Start(UploadController::Trigger::UpdatesMenu);
}

void ServerUpdateMenus::GetNewSerial() {
    SerialEngine& engine = server_.Engine();
    // Requests a serial number only while the engine is connected to the limiter; otherwise the
    // entry does nothing.
    if (engine.State() != LinkState::ConnectedToLimiter)
        return;
    const std::optional<quint32> known = server_.SerialNumbers().Number();
    // A known number other than NoSerialNumber makes the user confirm, with No as the default. No
    // stored number, or the NoSerialNumber value, requests at once.
    if (known && *known != update::NoSerialNumber &&
        prompts_.Ask(
            Prompts::Kind::Warning, QStringLiteral("Request new serial?"),
            QStringLiteral("This LMT already has a serialnumber!\rDo you want to continu?"),
            Prompts::Yes | Prompts::No, Prompts::No) != Prompts::Yes)
        return;
    service_.ObtainSerialNumber();
}

} // namespace lmt::server
