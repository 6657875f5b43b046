#pragma once

#include <features/DialogFileChooser.h>
#include <features/FeatureContext.h>

#include <core/FailureReactions.h>
#include <core/UpdateClient.h>

#include <QNetworkAccessManager>
#include <QObject>

#include <functional>
#include <memory>

class QAction;

namespace lmt::update {
class DownloadWindow;
class InternetUpdatesDialog;
class ReleaseNotesWindow;
class UpdateNoticeWindow;
struct InternetSettings;
} // namespace lmt::update

namespace lmt::client {

// The client's update windows: "Internet updates" with its settings window,
// the check (at first show when AutoUpdate is on, or "Check now") for a new
// client and new limiter firmware, "What's new" and "Update now" with the
// download window, its speed and its Cancel. The requests themselves are the
// update service's client with the client's profile (LMT9.ini's server and
// proxy); every one runs while the windows stay usable.
class ClientUpdates : public QObject {
    Q_OBJECT
public:
    // updatesMenu: the "Updates" submenu's action, shown while a client
    // update is known.
    ClientUpdates(FeatureContext& context, QAction* updatesMenu, QObject* parent = nullptr);
    ~ClientUpdates() override;

    void SetFileChooser(FileChooser* chooser) { chooser_ = chooser ? chooser : &dialogs_; }
    void SetLanguage(int language);

    // Menu entries.
    void InternetUpdatesClick();
    void WhatsnewClick();
    void DownloadNowClick();
    // At the main window's first show.
    void FormShow();
    // The check; manual: say so when nothing is new. False while one runs.
    bool Check(bool manual);
    bool Checking() const { return checking_; }
    bool Downloading() const { return client_.Downloading(); }

    update::InternetUpdatesDialog& Settings() { return *settings_; }
    update::UpdateNoticeWindow& ClientNotice() { return *clientNotice_; }
    update::UpdateNoticeWindow& FirmwareNotice() { return *firmwareNotice_; }
    update::ReleaseNotesWindow& WhatsNew() { return *whatsNew_; }
    update::DownloadWindow& Download() { return *downloadWindow_; }
    QNetworkAccessManager& Network() { return client_.Network(); }
    // The requests themselves (tests shorten their time-outs here).
    update::UpdateClient& Client() { return client_; }

Q_SIGNALS:
    void CheckFinished();
    void WhatsNewArrived();
    void DownloadFinished(bool ok);

private:
    void Fetch(update::Request which, const QString& pathAndQuery,
               std::function<void(const QByteArray& body)> done);
    void ShowFailure(const update::FailureReaction& reaction);
    void DownloadDone(const update::UpdateResult& result);
    void ClientReply(bool manual, const QByteArray& body);
    void FirmwareReply(bool manual, const QByteArray& body);
    void SaveSettings();
    void ShowFirmwareNotice();
    QString Text(const LanguageEntry& entry) const;

    FeatureContext& context_;
    QAction* updatesMenu_;
    DialogFileChooser dialogs_;
    FileChooser* chooser_ = &dialogs_;
    std::unique_ptr<update::InternetUpdatesDialog> settings_;
    std::unique_ptr<update::UpdateNoticeWindow> clientNotice_;
    std::unique_ptr<update::UpdateNoticeWindow> firmwareNotice_;
    std::unique_ptr<update::ReleaseNotesWindow> whatsNew_;
    std::unique_ptr<update::DownloadWindow> downloadWindow_;
    update::UpdateClient client_;
    bool checking_ = false;
};

} // namespace lmt::client
