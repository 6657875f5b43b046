#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace lmt {
class Prompts;
}
namespace lmt::update {
class DownloadWindow;
class ReleaseNotesWindow;
class UpdateNoticeWindow;
} // namespace lmt::update

namespace lmt::server {

class MainWindow;
class Server;
class UploadController;
class UpdateService;

// The update entries of the server's menu and their windows: "Enable auto
// update", "Check for updates now", "Show update information", "Download new
// updates", "Update firmware" (with the downloaded firmware file, once it
// proved usable), "What is my IP address" and the service menu's "Get new
// serial". The work itself is the server's UpdateService; what it reports is
// shown in boxes here.
class ServerUpdateMenus : public QObject {
    Q_OBJECT
public:
    // A save dialog: the proposed file name and the filter; empty: cancelled.
    using SaveChooser = std::function<QString(const QString& proposed, const QString& filter)>;

    ServerUpdateMenus(Server& server, MainWindow& window, Prompts& prompts,
                      UploadController& uploads, SaveChooser chooseSave, QObject* parent = nullptr);
    ~ServerUpdateMenus() override;

    update::UpdateNoticeWindow& ServerNotice() { return *serverNotice_; }
    update::UpdateNoticeWindow& FirmwareNotice() { return *firmwareNotice_; }
    update::ReleaseNotesWindow& Information() { return *information_; }
    update::DownloadWindow& Download() { return *download_; }

    // "Updates" -> "Update firmware".
    void UpdateFirmware();

Q_SIGNALS:
    // Both downloads of "Download new updates" are over (or were declined).
    void DownloadsDone();

private:
    void RefreshEntries();
    void DownloadNewUpdates();
    void DownloadNext();
    void GetNewSerial();

    Server& server_;
    UpdateService& service_;
    MainWindow& window_;
    Prompts& prompts_;
    UploadController& uploads_;
    SaveChooser chooseSave_;
    std::unique_ptr<update::UpdateNoticeWindow> serverNotice_;
    std::unique_ptr<update::UpdateNoticeWindow> firmwareNotice_;
    std::unique_ptr<update::ReleaseNotesWindow> information_;
    std::unique_ptr<update::DownloadWindow> download_;
    // Which downloads "Download new updates" still has to offer.
    bool offerServer_ = false;
    bool offerFirmware_ = false;
};

} // namespace lmt::server
