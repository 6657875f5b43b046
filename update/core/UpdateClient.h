#pragma once

#include <core/FailureReactions.h>
#include <core/UpdateRequests.h>
#include <core/UpdateTransfer.h>

#include <Language.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace lmt::update {

// How one program meets the update server: how it introduces itself, where
// its setting of the server's address comes from (read again before every
// request, as the ini file may have changed), the text for an address that
// cannot be used, which requests take the proxy of the settings, and the
// bounds of its transfers.
struct UpdateProfile {
    HttpProfile http;
    std::function<QString()> serverSetting;
    // Followed by the setting, in the program's language.
    LanguageEntry unusableAddress{};
    // The proxy a request goes through; nothing: whatever was set last.
    std::function<std::optional<QNetworkProxy>(Request)> proxyFor;
    int language = English;
    TransferLimits limits;

    // lmtserver: [Updates] UpdateServer of LMT9Server.ini.
    static UpdateProfile Server(std::function<QString()> serverSetting);
    // lmtclient: [Internet] of LMT9.ini, its proxy before each check and
    // release notes; the download keeps the check's.
    static UpdateProfile Client(const QString& iniPath, int language);
    // lmtconfig.
    static UpdateProfile Config(std::function<QString()> serverSetting);
};

// What a request came to. A failed request's reply counts as empty; what the
// program shows for the failure comes with it, as data.
struct UpdateResult {
    using Outcome = UpdateTransfer::Outcome;
    Request request = Request::ClientCheck;
    Outcome outcome = Outcome::Failed;
    QByteArray body;         // the text reply (downloads: none)
    QString error;           // why it did not come to Done
    FailureReaction failure; // for Failed only: the program's reaction
    QString path;            // a download's file

    bool Ok() const { return outcome == Outcome::Done; }
};

// The update service client of all three programs: every request below the
// checked base address, through the program's proxy, as one bounded
// transfer; a download streamed to a temporary file that replaces the chosen
// file only when it is complete and accepted. One download at a time; text
// requests run side by side.
class UpdateClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const UpdateResult&)>;

    explicit UpdateClient(UpdateProfile profile, QObject* parent = nullptr);
    ~UpdateClient() override;

    UpdateProfile& Profile() { return profile_; }
    void SetLanguage(int language) { profile_.language = language; }
    QNetworkAccessManager& Network() { return network_; }

    // A text request. done follows once, never before Fetch has returned.
    void Fetch(Request which, const QString& pathAndQuery, Done done);
    // A file into path; check (may be empty) looks at it before it takes the
    // name. False while a download runs; otherwise DownloadFinished follows.
    bool Download(Request which, const QString& pathAndQuery, const QString& path,
                  UpdateTransfer::FileCheck check = {});
    // The user's Cancel: the download ends as cancelled, nothing replaced.
    void CancelDownload();
    bool Downloading() const { return downloading_; }

    // The largest file a request may bring: the firmware is Intel HEX of a
    // few ten kilobytes, installers are larger.
    static qint64 DownloadLimit(Request which);
    static constexpr qint64 MaxFirmwareFile = 4 * 1024 * 1024;

Q_SIGNALS:
    void DownloadConnected();
    void DownloadProgress(qint64 received, qint64 total);
    void DownloadFinished(const lmt::update::UpdateResult& result);

private:
    // The base address, or the failure of an unusable one.
    std::optional<QUrl> Base(Request which, UpdateResult& failed);
    void ApplyProxy(Request which);
    UpdateResult Result(Request which, bool ok, const UpdateTransfer& transfer,
                        const QByteArray& body, const QString& error) const;

    UpdateProfile profile_;
    QNetworkAccessManager network_;
    QPointer<UpdateTransfer> download_;
    // From Download until DownloadFinished, also for a download that fails
    // before any transfer.
    bool downloading_ = false;
};

} // namespace lmt::update

Q_DECLARE_METATYPE(lmt::update::UpdateResult)
