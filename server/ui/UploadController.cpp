#include "UploadController.h"

#include "Prompts.h"
#include <core/ClientHub.h>
#include <core/Discovery.h>
#include <core/Server.h>
#include <core/ServerSettings.h>
#include <ui/FirmwareUploadWindow.h>
#include <ui/MainWindow.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUploadUi, "lmt.server.ui.upload")

namespace lmt::server {

UploadController::UploadController(Server& server, Prompts& prompts, FirmwareUploadWindow& window,
                                   MainWindow& mainWindow, FileChooser chooseFile, QObject* parent)
    : QObject(parent), server_(server), prompts_(prompts), window_(window), mainWindow_(mainWindow),
      chooseFile_(std::move(chooseFile)), session_(server.Firmware()) {
    FirmwareUpload& upload = session_.Upload();
    connect(&upload, &FirmwareUpload::StepChanged, this, &UploadController::OnStep);
    connect(&upload, &FirmwareUpload::ProgressChanged, &window_,
            &FirmwareUploadWindow::SetProgress);
    connect(&session_, &FirmwareSession::Began, this, &UploadController::OnBegan);
    connect(&session_, &FirmwareSession::CouldNotBegin, this, [this] {
        if (!session_.Refusal().isEmpty())
            prompts_.Error(QStringLiteral("Error"),
                           QStringLiteral("The firmware upload is refused: ") + session_.Refusal());
        window_.SetClosable(true);
        busy_ = false;
        Q_EMIT Ended(false);
    });
    connect(&session_, &FirmwareSession::Finished, this, &UploadController::OnFinished);
    connect(&window_, &FirmwareUploadWindow::Closed, this, &UploadController::OnWindowClosed);
}

FirmwareUpload& UploadController::Upload() {
    return session_.Upload();
}

bool UploadController::Start(Trigger trigger) {
    SerialEngine& engine = server_.Engine();
    if (busy_) {
        // A bootloader found while another upload is under way: the engine
        // goes back to searching, once it has its line again.
        if (trigger == Trigger::BootloaderFound && !session_.Upload().Running())
            session_.Release();
        return false;
    }
    busy_ = true;
    lastOk_ = false;

    ClientHub& hub = server_.Clients();
    const int clients = hub.ConnectedClients();
    if (!FirmwareUpload::ConfirmCloseConnections(prompts_, clients)) {
        Abandon();
        return false;
    }
    if (clients > 0) {
        // The servers stay off until the bindings are set again or the
        // program starts anew.
        hub.Deactivate();
        server_.Discover().Deactivate();
        mainWindow_.SetServerStatus(server_.ServerStatus());
    }

    if (trigger == Trigger::ServiceMenu)
        lastFile_.clear();
    const QString given = std::exchange(nextFile_, QString());
    const QString path = !given.isEmpty() ? given
                         : engine.ServiceMode() && !lastFile_.isEmpty()
                             ? lastFile_
                             : (chooseFile_ ? chooseFile_() : QString());
    if (path.isEmpty()) {
        Abandon();
        return false;
    }
    lastFile_ = path;

    FirmwareUpload::Options options;
    options.ServiceMode = engine.ServiceMode();
    if (trigger == Trigger::BootloaderFound) {
        // It answered on this line's port a moment ago.
        options.Start = FirmwareUpload::Entry::Probe;
    } else {
        options.Start = FirmwareUpload::Entry::Reset;
        // Without a limiter, service mode looks for a bootloader on the port
        // the limiter was last found on; a name this machine does not list
        // (the first start's "COM1") means the port searched now.
        const QString port = server_.Settings().DefaultComport();
        if (engine.PortList().contains(port))
            options.BootPort = port;
    }
    window_.Reset();
    window_.SetClosable(false);
    session_.Start(path, options);
    return true;
}

void UploadController::OnBegan() {
    mainWindow_.setEnabled(false);
    window_.show();
    window_.raise();
    Q_EMIT Began();
}

void UploadController::Abandon() {
    session_.Release();
    busy_ = false;
}

void UploadController::OnStep(FirmwareUpload::Step step) {
    window_.SetStep(step);
}

void UploadController::OnFinished(bool ok) {
    lastOk_ = ok;
    window_.SetClosable(true);
    FirmwareUpload& upload = session_.Upload();
    if (!ok && !upload.ErrorText().isEmpty())
        qCInfo(lcUploadUi) << "firmware upload ended:" << upload.ErrorText();
    if (upload.CurrentStep() == FirmwareUpload::Step::InvalidFile) {
        // The device was not touched: the link goes on at once; the window
        // stays until the user closes it.
        session_.Release();
        return;
    }
    if (!ok)
        session_.Release(); // the link runs again at once
    window_.CloseLater(closeAfterMs_);
}

void UploadController::OnWindowClosed() {
    if (!busy_)
        return;
    session_.Release();
    busy_ = false;
    mainWindow_.setEnabled(true);
    mainWindow_.raise();
    Q_EMIT Ended(lastOk_);
}

} // namespace lmt::server
