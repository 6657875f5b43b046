/*
 * Connects the internet update features to the main window: the settings dialog, the update
 * notices, the release notes and the client download. A check is a chain: Check fetches the client
 * check, ClientReply handles it and fetches the latest firmware, and FirmwareReply clears
 * checking_ and emits CheckFinished. While a chain runs, Check refuses a new one. Fetch shows a
 * failure as a prompt and still hands the body on. SetLanguage pushes texts into the update
 * windows, and downloads run through client_ with DownloadWindow showing their progress.
 */
#include "ClientUpdates.h"

#include <core/InternetSettings.h>
#include <core/RepeatedNotice.h>
#include <core/UpdateReplies.h>
#include <core/UpdateRequests.h>
#include <ui/ClientUpdateTexts.h>
#include <ui/DownloadWindow.h>
#include <ui/InternetUpdatesDialog.h>
#include <ui/ReleaseNotesWindow.h>
#include <ui/UpdateNoticeWindow.h>

#include <QAction>
#include <QSysInfo>

namespace lmt::client {

namespace {

// Copies the four version fields into the update library's type, for the firmware path and the
// newer-than comparison.
update::LimiterFirmware ToUpdate(const FirmwareVersion& v) {
    return {v.major, v.minor, v.build, v.spc};
}

} // namespace

ClientUpdates::ClientUpdates(FeatureContext& context, QAction* updatesMenu, QObject* parent)
    : QObject(parent), context_(context), updatesMenu_(updatesMenu),
      settings_(std::make_unique<update::InternetUpdatesDialog>()),
      clientNotice_(std::make_unique<update::UpdateNoticeWindow>(QStringLiteral("TUpdateAvail"))),
      firmwareNotice_(
          std::make_unique<update::UpdateNoticeWindow>(QStringLiteral("TFirmwUpdatesAvail"))),
      whatsNew_(std::make_unique<update::ReleaseNotesWindow>(QStringLiteral("TWhatsNewForm"))),
      downloadWindow_(
          std::make_unique<update::DownloadWindow>(update::DownloadWindow::Kind::Client)),
      client_(update::UpdateProfile::Client(context.settings.Path(), context.Language())) {
    // The main window was disabled when the dialog opened; closing saves the settings, re-enables
    // the main window and brings it back to the front.
    connect(settings_.get(), &update::InternetUpdatesDialog::Closed, this, [this] {
        SaveSettings();
        context_.host.SetMainEnabled(true);
        context_.host.BringMainToFront();
    });
    // Saves the edited settings before a manual check.
    connect(settings_.get(), &update::InternetUpdatesDialog::CheckNowClicked, this, [this] {
        SaveSettings();
        Check(true);
    });
    connect(&context_.core, &ClientCore::FirmwareUpdateAvailable, this,
            &ClientUpdates::ShowFirmwareNotice);
    connect(&client_, &update::UpdateClient::DownloadConnected, this, [this] {
        // Progress is only shown while the download window is visible, so signals arriving after
        // DownloadDone hid it are ignored.
        if (!downloadWindow_->isVisible())
            return;
        downloadWindow_->SetStatus(Text(update::txt::Downloading));
        downloadWindow_->Connected();
    });
    connect(&client_, &update::UpdateClient::DownloadProgress, this,
            [this](qint64 got, qint64 total) {
                if (downloadWindow_->isVisible())
                    downloadWindow_->SetProgress(got, total);
            });
    connect(&client_, &update::UpdateClient::DownloadFinished, this, &ClientUpdates::DownloadDone);
    // Cancel goes straight to the client; the outcome arrives later through DownloadDone.
    connect(downloadWindow_.get(), &update::DownloadWindow::CancelClicked, &client_,
            &update::UpdateClient::CancelDownload);
    SetLanguage(context_.Language());
}

ClientUpdates::~ClientUpdates() = default;

QString ClientUpdates::Text(const LanguageEntry& entry) const {
    return context_.Text(entry);
}

void ClientUpdates::SetLanguage(int language) {
    using namespace update::txt;
    // lmt::SetLanguage is qualified because this member function of the same name hides it.
    settings_->SetLanguage(language);
    clientNotice_->SetTexts(lmt::SetLanguage(UpdatesAvailable, language),
                            lmt::SetLanguage(ClientUpdatesAvailable, language),
                            lmt::SetLanguage(Close, language));
    firmwareNotice_->SetTexts(lmt::SetLanguage(UpdatesAvailable, language),
                              lmt::SetLanguage(FirmwareUpdatesAvailable, language),
                              lmt::SetLanguage(Close, language));
    whatsNew_->SetTexts(lmt::SetLanguage(WhatIsNew, language), lmt::SetLanguage(Close, language));
    downloadWindow_->setWindowTitle(lmt::SetLanguage(DownloadCaption, language));
    downloadWindow_->SetCancelText(lmt::SetLanguage(Cancel, language));
    client_.SetLanguage(language);
}

void ClientUpdates::SaveSettings() {
    const QString path = context_.settings.Path();
    // Edited receives the settings as stored, and the result is written back to the same path.
    settings_->Edited(update::InternetSettings::Read(path)).Write(path);
}

void ClientUpdates::InternetUpdatesClick() {
    settings_->Load(update::InternetSettings::Read(context_.settings.Path()));
    // The main window stays disabled until the dialog's Closed signal.
    context_.host.SetMainEnabled(false);
    settings_->show();
    settings_->raise();
}

void ClientUpdates::FormShow() {
    // An automatic check runs at form show only when autoUpdate is set; it is not manual, so no
    // "nothing new" boxes appear.
    if (update::InternetSettings::Read(context_.settings.Path()).autoUpdate)
        Check(false);
}

void ClientUpdates::ShowFailure(const update::FailureReaction& r) {
    context_.prompts.Ask(r.boxKind, r.boxCaption, r.boxText, Prompts::Ok, Prompts::Ok);
}

void ClientUpdates::Fetch(update::Request which, const QString& pathAndQuery,
                          std::function<void(const QByteArray& body)> done) {
    client_.Fetch(which, pathAndQuery, [this, done](const update::UpdateResult& r) {
        // After a failure the callback still runs, with the body the result carries, so the check
        // chain goes on.
        if (!r.Ok())
            ShowFailure(r.failure); // and the reply counts as empty
        done(r.body);
    });
}

bool ClientUpdates::Check(bool manual) {
    // Refused while a chain runs; checking_ is only cleared in FirmwareReply.
    if (checking_)
        return false;
    checking_ = true;
    // What the maker learns about the installation: the program, the system
    // it runs on, and the language it speaks.
    const std::array<QString, 3> texts{QStringLiteral("LMT9 client %1.%2.%3")
                                           .arg(update::ClientVersion.high)
                                           .arg(update::ClientVersion.low)
                                           .arg(update::ClientVersion.build),
                                       QSysInfo::prettyProductName().left(40),
                                       QString::number(context_.Language())};
    Fetch(update::Request::ClientCheck, update::ClientCheckPath(texts),
          [this, manual](const QByteArray& body) { ClientReply(manual, body); });
    return true;
}

void ClientUpdates::ClientReply(bool manual, const QByteArray& body) {
    // The lines up to the marker each say "nothing new".
    bool found = false;
    qsizetype nothingNew = 0;
    for (const QString& line : update::ReplyLines(body)) {
        if (line == QLatin1String(update::ClientUpdateMarker)) {
            found = true;
            break;
        }
        ++nothingNew;
    }
    // An empty reply, as after a failure, leaves the menu's visibility as it was.
    if (updatesMenu_ && (found || nothingNew > 0))
        updatesMenu_->setVisible(found);
    // How many boxes appear is what RepeatedNotice returns for the count.
    if (manual)
        for (const QString& box : update::RepeatedNotice(Text(update::txt::NoClientUpdates),
                                                         nothingNew, context_.Language()))
            context_.prompts.Info(Text(update::txt::Information), box);
    if (found)
        clientNotice_->Present();
    const DeviceInfo& device = context_.core.Device();
    // Serial and firmware stay empty when the device has not reported them; they go to the path
    // builder as they are.
    std::optional<update::LimiterFirmware> firmware;
    if (device.limiterFirmware)
        firmware = ToUpdate(*device.limiterFirmware);
    std::optional<quint32> serial;
    if (device.serialNumber)
        serial = *device.serialNumber;
    Fetch(update::Request::LatestFirmware, update::LatestFirmwarePath(serial, firmware),
          [this, manual](const QByteArray& reply) { FirmwareReply(manual, reply); });
}

void ClientUpdates::FirmwareReply(bool manual, const QByteArray& body) {
    bool newer = false;
    qsizetype nothingNew = 0;
    for (const QString& line : update::ReplyLines(body)) {
        if (!line.startsWith(QLatin1String(update::LatestFirmwarePrefix)))
            continue;
        const update::LimiterFirmware latest = update::LatestFirmwareFromLine(line);
        // Each firmware line is recorded in the core, even when no installed firmware is known,
        // with spc set to 0; a later line overwrites an earlier one.
        context_.core.SetLatestFirmware(FirmwareVersion{latest.high, latest.low, latest.build, 0});
        const std::optional<FirmwareVersion>& installed = context_.core.Device().limiterFirmware;
        // Without an installed version, the line is neither compared nor counted.
        if (!installed)
            continue;
        // The first newer line ends the search.
        if (update::IsNewerFirmware(latest, ToUpdate(*installed))) {
            newer = true;
            break;
        }
        ++nothingNew;
    }
    if (manual)
        for (const QString& box : update::RepeatedNotice(Text(update::txt::NoFirmwareUpdates),
                                                         nothingNew, context_.Language()))
            context_.prompts.Info(Text(update::txt::Information), box);
    if (newer)
        ShowFirmwareNotice();
    // Clears the flag so that Check accepts a new chain.
    checking_ = false;
    Q_EMIT CheckFinished();
}

// Also reached through the core's FirmwareUpdateAvailable signal.
void ClientUpdates::ShowFirmwareNotice() {
    firmwareNotice_->Present();
}

void ClientUpdates::WhatsnewClick() {
    whatsNew_->show();
    whatsNew_->raise();
    // The window is shown first, and the notes are filled in when the reply arrives.
    Fetch(update::Request::ClientWhatsNew, update::ClientWhatsNewPath(context_.Language()),
          [this](const QByteArray& body) {
              whatsNew_->SetNotes(update::ReplyText(body));
              Q_EMIT WhatsNewArrived();
          });
}

void ClientUpdates::DownloadNowClick() {
    // Clicks are ignored while a download is running.
    if (client_.Downloading())
        return;
    const std::optional<QString> path =
        chooser_->SaveFileName(nullptr, QStringLiteral("install.zip"), QStringLiteral("*.zip"));
    // No path means the save dialog was cancelled; nothing is downloaded.
    if (!path)
        return;
    downloadWindow_->show();
    downloadWindow_->SetStatus(Text(update::txt::Connecting));
    client_.Download(update::Request::ClientInstaller, update::ClientInstallerPath(), *path);
}

void ClientUpdates::DownloadDone(const update::UpdateResult& result) {
    downloadWindow_->Finished();
    if (result.Ok())
        context_.prompts.Info(Text(update::txt::Done), Text(update::txt::DownloadingDone));
    else if (result.outcome == update::UpdateResult::Outcome::Failed)
        ShowFailure(result.failure);
    // Cancelled: the user knows; nothing to say.
    downloadWindow_->SetStatus(Text(update::txt::Done));
    downloadWindow_->hide();
    Q_EMIT DownloadFinished(result.Ok());
}

} // namespace lmt::client
