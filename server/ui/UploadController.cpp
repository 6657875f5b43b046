#include "UploadController.h"

#include "ClientHub.h"
#include "Discovery.h"
#include "FirmwareUploadWindow.h"
#include "MainWindow.h"
#include "Server.h"
#include "ServerSettings.h"
#include "SerialLine.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUploadUi, "lmt.server.ui.upload")

namespace lmt::server {

UploadController::UploadController(Server& server, SerialLine& line, Prompts& prompts,
                                   FirmwareUploadWindow& window, MainWindow& mainWindow,
                                   FileChooser chooseFile, QObject* parent)
    : QObject(parent),
      server_(server),
      line_(line),
      prompts_(prompts),
      window_(window),
      mainWindow_(mainWindow),
      chooseFile_(std::move(chooseFile)),
      upload_(prompts) {
    connect(&upload_, &FirmwareUpload::StepChanged, this, &UploadController::OnStep);
    connect(&upload_, &FirmwareUpload::ProgressChanged, &window_,
            &FirmwareUploadWindow::SetProgress);
    connect(&upload_, &FirmwareUpload::Finished, this, &UploadController::OnFinished);
    connect(&window_, &FirmwareUploadWindow::Closed, this, &UploadController::OnWindowClosed);
}

bool UploadController::Start(Trigger trigger) {
    SerialEngine& engine = server_.Engine();
    if (busy_) {
        if (trigger == Trigger::BootloaderFound)
            engine.EndBootloaderSession();
        return false;
    }
    trigger_ = trigger;
    busy_ = true;
    lastOk_ = false;
    if (trigger == Trigger::BootloaderFound) {
        // The bootloader waits on this line: the engine leaves it alone while
        // the user answers and chooses.
        engine.SuspendForUpload();
        suspended_ = true;
    }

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
    const QString path =
        engine.ServiceMode() && !lastFile_.isEmpty() ? lastFile_ : (chooseFile_ ? chooseFile_() : QString());
    if (path.isEmpty()) {
        Abandon();
        return false;
    }
    lastFile_ = path;

    FirmwareUpload::Options options;
    options.ServiceMode = engine.ServiceMode();
    options.LimiterConnected = engine.State() == LinkState::ConnectedToLimiter;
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
        engine.SetUploading(true);
    }

    window_.Reset();
    window_.SetClosable(false);
    if (!upload_.UploadFile(path, line_, options)) {
        window_.SetClosable(true);
        Abandon();
        return false;
    }
    mainWindow_.setEnabled(false);
    window_.show();
    window_.raise();
    return true;
}

void UploadController::Abandon() {
    server_.Engine().SetUploading(false);
    GiveBack();
    busy_ = false;
}

void UploadController::GiveBack() {
    if (!suspended_ && trigger_ != Trigger::BootloaderFound)
        return;
    SerialEngine& engine = server_.Engine();
    if (trigger_ == Trigger::BootloaderFound) {
        if (!suspended_)
            return;
        suspended_ = false;
        engine.EndBootloaderSession();
        return;
    }
    suspended_ = false;
    engine.ResumeAfterUpload();
}

void UploadController::OnStep(FirmwareUpload::Step step) {
    window_.SetStep(step);
    if ((step == FirmwareUpload::Step::ResettingLmt ||
         step == FirmwareUpload::Step::UploadingFirmware) &&
        !suspended_) {
        // The dialogue with the device begins: the engine stops reading and
        // sending until the line comes back.
        server_.Engine().SuspendForUpload();
        suspended_ = true;
    }
}

void UploadController::OnFinished(bool ok) {
    lastOk_ = ok;
    server_.Engine().SetUploading(false);
    window_.SetClosable(true);
    const FirmwareUpload::Step step = upload_.CurrentStep();
    if (!ok && !upload_.ErrorText().isEmpty())
        qCInfo(lcUploadUi) << "firmware upload ended:" << upload_.ErrorText();
    if (step == FirmwareUpload::Step::InvalidFile) {
        // The device was not touched; the window stays until closed.
        GiveBack();
        return;
    }
    if (!ok)
        GiveBack();  // the link runs again at once
    window_.CloseLater(closeAfterMs_);
}

void UploadController::OnWindowClosed() {
    if (!busy_)
        return;
    GiveBack();
    busy_ = false;
    mainWindow_.setEnabled(true);
    mainWindow_.raise();
    Q_EMIT Ended(lastOk_);
}

} // namespace lmt::server
