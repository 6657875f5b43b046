#pragma once

#include <core/FirmwareSession.h>
#include <core/firmware/FirmwareUpload.h>

#include <QObject>
#include <QString>

#include <functional>

namespace lmt {
class Prompts;
}

namespace lmt::server {

class FirmwareUploadWindow;
class MainWindow;
class Server;

// Runs a firmware upload for the desktop: asks to close the network
// connections, chooses the file, and shows the "FirmwareUpload" window with
// the main window disabled while the server's firmware session has the line.
class UploadController : public QObject {
    Q_OBJECT
public:
    enum class Trigger {
        UpdatesMenu,     // "Updates" -> "Update firmware"
        ServiceMenu,     // "Service" -> "Update firmware": the file is chosen anew
        BootloaderFound, // service mode found a bootloader while searching
    };
    using FileChooser = std::function<QString()>;

    UploadController(Server& server, Prompts& prompts, FirmwareUploadWindow& window,
                     MainWindow& mainWindow, FileChooser chooseFile, QObject* parent = nullptr);

    // False when nothing started (busy, the user said no or chose no file).
    // Otherwise Ended follows, also when the file then cannot be opened.
    bool Start(Trigger trigger);
    // An upload runs or its window is still open.
    bool Busy() const { return busy_; }
    FirmwareUpload& Upload();
    // The next Start uploads this file instead of asking for one.
    void UseFileOnce(const QString& path) { nextFile_ = path; }
    const QString& LastFile() const { return lastFile_; }
    void SetCloseAfterMs(int ms) { closeAfterMs_ = ms; }

Q_SIGNALS:
    // The file opened: the window shows the upload.
    void Began();
    // The upload ended (ok: the device confirmed it) and its window closed,
    // or it could not begin after all.
    void Ended(bool ok);

private:
    void OnBegan();
    void OnStep(FirmwareUpload::Step step);
    void OnFinished(bool ok);
    void OnWindowClosed();
    void Abandon();

    Server& server_;
    Prompts& prompts_;
    FirmwareUploadWindow& window_;
    MainWindow& mainWindow_;
    FileChooser chooseFile_;
    FirmwareSession& session_;
    QString lastFile_;
    QString nextFile_;
    bool busy_ = false;
    bool lastOk_ = false;
    int closeAfterMs_ = 3000;
};

} // namespace lmt::server
