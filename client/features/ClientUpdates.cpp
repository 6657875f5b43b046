#include "ClientUpdates.h"

#include <core/InternetSettings.h>
#include <core/UpdateReplies.h>
#include <core/UpdateRequests.h>
#include <core/UpdateTransfer.h>
#include <ui/ClientUpdateTexts.h>
#include <ui/DownloadWindow.h>
#include <ui/InternetUpdatesDialog.h>
#include <ui/ReleaseNotesWindow.h>
#include <ui/UpdateNoticeWindow.h>

#include <QAction>
#include <QSysInfo>

namespace lmt::client {

namespace {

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
      downloadWindow_(std::make_unique<update::DownloadWindow>(true)) {
    connect(settings_.get(), &update::InternetUpdatesDialog::Closed, this, [this] {
        SaveSettings();
        context_.host.SetMainEnabled(true);
        context_.host.BringMainToFront();
    });
    connect(settings_.get(), &update::InternetUpdatesDialog::CheckNowClicked, this, [this] {
        SaveSettings();
        Check(true);
    });
    connect(&context_.core, &ClientCore::FirmwareUpdateAvailable, this,
            &ClientUpdates::ShowFirmwareNotice);
    SetLanguage(context_.Language());
}

ClientUpdates::~ClientUpdates() = default;

QString ClientUpdates::Text(const LanguageEntry& entry) const {
    return context_.Text(entry);
}

void ClientUpdates::SetLanguage(int language) {
    using namespace update::txt;
    settings_->SetLanguage(language);
    clientNotice_->SetTexts(lmt::SetLanguage(UpdatesAvailable, language),
                            lmt::SetLanguage(ClientUpdatesAvailable, language),
                            lmt::SetLanguage(Close, language));
    firmwareNotice_->SetTexts(lmt::SetLanguage(UpdatesAvailable, language),
                              lmt::SetLanguage(FirmwareUpdatesAvailable, language),
                              lmt::SetLanguage(Close, language));
    whatsNew_->SetTexts(lmt::SetLanguage(WhatIsNew, language), lmt::SetLanguage(Close, language));
    downloadWindow_->setWindowTitle(lmt::SetLanguage(DownloadCaption, language));
}

void ClientUpdates::SaveSettings() {
    const QString path = context_.settings.Path();
    settings_->Edited(update::InternetSettings::Read(path)).Write(path);
}

void ClientUpdates::ApplyProxy() {
    network_.setProxy(update::InternetSettings::Read(context_.settings.Path()).Proxy());
}

void ClientUpdates::InternetUpdatesClick() {
    settings_->Load(update::InternetSettings::Read(context_.settings.Path()));
    context_.host.SetMainEnabled(false);
    settings_->show();
    settings_->raise();
}

void ClientUpdates::FormShow() {
    if (update::InternetSettings::Read(context_.settings.Path()).autoUpdate)
        Check(false);
}

void ClientUpdates::Fetch(update::Request which, const QString& pathAndQuery,
                          std::function<void(const QByteArray& body)> done) {
    const QString setting = update::InternetSettings::Read(context_.settings.Path()).updateServer;
    const std::optional<QUrl> base = update::UpdateBaseUrl(setting);
    auto fail = [this, which](const QString& error) {
        const update::FailureReaction r =
            update::ReactionToFailure(which, error, context_.Language());
        context_.prompts.Ask(r.boxKind, r.boxCaption, r.boxText, Prompts::Ok, Prompts::Ok);
    };
    if (!base) {
        QMetaObject::invokeMethod(
            this,
            [this, fail, done, setting] {
                fail(Text(update::txt::ServerAddressUnusable) + setting);
                done({});
            },
            Qt::QueuedConnection);
        return;
    }
    auto* t = new update::UpdateTransfer(network_, update::HttpProfile::Desktop(), this);
    connect(t, &update::UpdateTransfer::Finished, this,
            [t, fail, done](bool ok, const QByteArray& body, const QString& error) {
                t->deleteLater();
                if (!ok)
                    fail(error); // and the reply counts as empty
                done(ok ? body : QByteArray());
            });
    t->Get(update::RequestUrl(*base, pathAndQuery));
}

bool ClientUpdates::Check(bool manual) {
    if (checking_)
        return false;
    checking_ = true;
    ApplyProxy();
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
    for (const QString& line : update::ReplyLines(body)) {
        if (line == QLatin1String(update::ClientUpdateMarker)) {
            if (updatesMenu_)
                updatesMenu_->setVisible(true);
            clientNotice_->Present();
            break;
        }
        if (updatesMenu_)
            updatesMenu_->setVisible(false);
        if (manual)
            context_.prompts.Info(Text(update::txt::Information),
                                  Text(update::txt::NoClientUpdates));
    }
    const DeviceInfo& device = context_.core.Device();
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
    for (const QString& line : update::ReplyLines(body)) {
        if (!line.startsWith(QLatin1String(update::LatestFirmwarePrefix)))
            continue;
        const update::LimiterFirmware latest = update::LatestFirmwareFromLine(line);
        context_.core.SetLatestFirmware(FirmwareVersion{latest.high, latest.low, latest.build, 0});
        const std::optional<FirmwareVersion>& installed = context_.core.Device().limiterFirmware;
        if (!installed)
            continue;
        if (update::IsNewerFirmware(latest, ToUpdate(*installed))) {
            ShowFirmwareNotice();
            break;
        }
        if (manual)
            context_.prompts.Info(Text(update::txt::Information),
                                  Text(update::txt::NoFirmwareUpdates));
    }
    checking_ = false;
    Q_EMIT CheckFinished();
}

void ClientUpdates::ShowFirmwareNotice() {
    firmwareNotice_->Present();
}

void ClientUpdates::WhatsnewClick() {
    whatsNew_->show();
    whatsNew_->raise();
    ApplyProxy();
    Fetch(update::Request::ClientWhatsNew, update::ClientWhatsNewPath(context_.Language()),
          [this](const QByteArray& body) {
              whatsNew_->SetNotes(update::ReplyText(body));
              Q_EMIT WhatsNewArrived();
          });
}

void ClientUpdates::DownloadNowClick() {
    if (download_)
        return;
    const std::optional<QString> path =
        chooser_->SaveFileName(nullptr, QStringLiteral("install.zip"), QStringLiteral("*.zip"));
    if (!path)
        return;
    const QString setting = update::InternetSettings::Read(context_.settings.Path()).updateServer;
    const std::optional<QUrl> base = update::UpdateBaseUrl(setting);
    if (!base) {
        const update::FailureReaction r = update::ReactionToFailure(
            update::Request::ClientInstaller, Text(update::txt::ServerAddressUnusable) + setting,
            context_.Language());
        context_.prompts.Ask(r.boxKind, r.boxCaption, r.boxText, Prompts::Ok, Prompts::Ok);
        return;
    }
    downloadWindow_->show();
    downloadWindow_->SetStatus(Text(update::txt::Connecting));
    download_ = new update::UpdateTransfer(network_, update::HttpProfile::Desktop(), this);
    connect(download_, &update::UpdateTransfer::Connected, this, [this] {
        if (!downloadWindow_->isVisible())
            return;
        downloadWindow_->SetStatus(Text(update::txt::Downloading));
        downloadWindow_->Connected();
    });
    connect(download_, &update::UpdateTransfer::Progress, this, [this](qint64 got, qint64 total) {
        if (downloadWindow_->isVisible())
            downloadWindow_->SetProgress(got, total);
    });
    connect(
        download_, &update::UpdateTransfer::Finished, this,
        [this](bool ok, const QByteArray&, const QString& error) {
            download_->deleteLater();
            download_ = nullptr;
            downloadWindow_->Finished();
            if (ok) {
                context_.prompts.Info(Text(update::txt::Done), Text(update::txt::DownloadingDone));
            } else {
                const update::FailureReaction r = update::ReactionToFailure(
                    update::Request::ClientInstaller, error, context_.Language());
                context_.prompts.Ask(r.boxKind, r.boxCaption, r.boxText, Prompts::Ok, Prompts::Ok);
            }
            downloadWindow_->SetStatus(Text(update::txt::Done));
            downloadWindow_->hide();
            Q_EMIT DownloadFinished(ok);
        });
    download_->Download(update::RequestUrl(*base, update::ClientInstallerPath()), *path);
}

} // namespace lmt::client
