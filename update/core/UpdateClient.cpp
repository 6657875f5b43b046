/*
 * Builds each program's request profile and runs update requests through one
 * QNetworkAccessManager. Every request first applies the profile's proxy, then reads the server
 * setting and checks it as a base address; an unusable one fails without touching the network.
 * Text requests each get their own UpdateTransfer and report through a callback. The download uses
 * the single download_ transfer and reports through signals.
 */
#include "UpdateClient.h"

#include <core/InternetSettings.h>

namespace lmt::update {

UpdateProfile UpdateProfile::Server(std::function<QString()> serverSetting) {
    UpdateProfile p;
    p.http = HttpProfile::Desktop();
    p.serverSetting = std::move(serverSetting);
    // Only the English text is set; the profile's language stays English unless changed.
    p.unusableAddress = {"the update server address is not usable: ", nullptr, nullptr, nullptr};
    return p;
}

UpdateProfile UpdateProfile::Client(const QString& iniPath, int language) {
    UpdateProfile p;
    p.http = HttpProfile::Desktop();
    // Reads the ini file on every call, so a changed UpdateServer takes effect on the next
    // request.
    p.serverSetting = [iniPath] { return InternetSettings::Read(iniPath).updateServer; };
    p.unusableAddress = UnusableServerAddress;
    p.language = language;
    p.proxyFor = [iniPath](Request which) -> std::optional<QNetworkProxy> {
        // Each check and each release-notes request read the proxy anew; the
        // firmware half of a check and the download go the way the last one set.
        if (which == Request::ClientCheck || which == Request::ClientWhatsNew)
            return InternetSettings::Read(iniPath).Proxy();
        return std::nullopt;
    };
    return p;
}

UpdateProfile UpdateProfile::Config(std::function<QString()> serverSetting) {
    UpdateProfile p;
    p.http = HttpProfile::Config();
    p.serverSetting = std::move(serverSetting);
    p.unusableAddress = {"The update server address is not usable: ", nullptr, nullptr, nullptr};
    return p;
}

UpdateClient::UpdateClient(UpdateProfile profile, QObject* parent)
    : QObject(parent), profile_(std::move(profile)) {
    // Registering UpdateResult lets DownloadFinished carry it over queued connections.
    qRegisterMetaType<UpdateResult>();
}

UpdateClient::~UpdateClient() = default;

qint64 UpdateClient::DownloadLimit(Request which) {
    return which == Request::FirmwareFile ? MaxFirmwareFile : UpdateTransfer::MaxDownload;
}

std::optional<QUrl> UpdateClient::Base(Request which, UpdateResult& failed) {
    // A profile without a setting function passes an empty setting to UpdateBaseUrl.
    const QString setting = profile_.serverSetting ? profile_.serverSetting() : QString();
    if (std::optional<QUrl> base = UpdateBaseUrl(setting))
        return base;
    failed.request = which;
    failed.outcome = UpdateResult::Outcome::Failed;
    // The error text is the profile's unusable-address text followed by the rejected setting.
    failed.error = lmt::SetLanguage(profile_.unusableAddress, profile_.language) + setting;
    failed.failure = ReactionToFailure(which, failed.error, profile_.language);
    return std::nullopt;
}

void UpdateClient::ApplyProxy(Request which) {
    if (!profile_.proxyFor)
        return;
    if (const std::optional<QNetworkProxy> proxy = profile_.proxyFor(which))
        network_.setProxy(*proxy);
}

UpdateResult UpdateClient::Result(Request which, bool ok, const UpdateTransfer& transfer,
                                  const QByteArray& body, const QString& error) const {
    UpdateResult r;
    r.request = which;
    // A failed transfer takes its outcome from the transfer itself, and only Failed gets a
    // reaction, so other outcomes show nothing.
    r.outcome = ok ? UpdateResult::Outcome::Done : transfer.LastOutcome();
    r.body = ok ? body : QByteArray();
    r.error = error;
    if (r.outcome == UpdateResult::Outcome::Failed)
        r.failure = ReactionToFailure(which, error, profile_.language);
    return r;
}

void UpdateClient::Fetch(Request which, const QString& pathAndQuery, Done done) {
    // The proxy is set even when the base address then proves unusable.
    ApplyProxy(which);
    UpdateResult failed;
    const std::optional<QUrl> base = Base(which, failed);
    if (!base) {
        // Queued so done runs only after Fetch returns, as it does for a real transfer.
        QMetaObject::invokeMethod(
            this, [done, failed] { done(failed); }, Qt::QueuedConnection);
        return;
    }
    auto* t = new UpdateTransfer(network_, profile_.http, this);
    t->SetLimits(profile_.limits);
    connect(t, &UpdateTransfer::Finished, this,
            [this, t, which, done](bool ok, const QByteArray& body, const QString& error) {
                // deleteLater, not delete, since the transfer is still emitting Finished.
                t->deleteLater();
                done(Result(which, ok, *t, body, error));
            });
    t->Get(RequestUrl(*base, pathAndQuery));
}

bool UpdateClient::Download(Request which, const QString& pathAndQuery, const QString& path,
                            UpdateTransfer::FileCheck check) {
    if (downloading_)
        return false;
    // Set before the address check so a second Download is refused even while a failure is still
    // queued.
    downloading_ = true;
    ApplyProxy(which);
    UpdateResult failed;
    const std::optional<QUrl> base = Base(which, failed);
    if (!base) {
        failed.path = path;
        QMetaObject::invokeMethod(
            this,
            [this, failed] {
                downloading_ = false;
                Q_EMIT DownloadFinished(failed);
            },
            Qt::QueuedConnection);
        return true;
    }
    download_ = new UpdateTransfer(network_, profile_.http, this);
    TransferLimits limits = profile_.limits;
    // A profile limit of zero or less means the per-request limit: 4 MiB for firmware,
    // UpdateTransfer::MaxDownload otherwise.
    if (limits.limit <= 0)
        limits.limit = DownloadLimit(which);
    download_->SetLimits(limits);
    connect(download_, &UpdateTransfer::Connected, this, &UpdateClient::DownloadConnected);
    connect(download_, &UpdateTransfer::Progress, this, &UpdateClient::DownloadProgress);
    connect(download_, &UpdateTransfer::Finished, this,
            [this, which, path](bool ok, const QByteArray&, const QString& error) {
                UpdateTransfer* t = download_;
                // Cleared first so CancelDownload after this point does nothing.
                download_ = nullptr;
                t->deleteLater();
                UpdateResult r = Result(which, ok, *t, {}, error);
                r.path = path;
                // Reset before emitting so a DownloadFinished handler can start another download.
                downloading_ = false;
                Q_EMIT DownloadFinished(r);
            });
    download_->Download(RequestUrl(*base, pathAndQuery), path, std::move(check));
    return true;
}

void UpdateClient::CancelDownload() {
    if (download_)
        download_->Cancel();
}

} // namespace lmt::update
