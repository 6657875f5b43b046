#include "UploadController.h"

#include "ClientHub.h"
#include "Discovery.h"
#include "FirmwareUploadWindow.h"
#include "MainWindow.h"
#include "Server.h"
#include "ServerSettings.h"
#include "SerialLine.h"

#include <QLoggingCategory>

#include <utility>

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
        // A bootloader found while another upload is under way: the engine
        // goes back to searching, once it has its line again.
        if (trigger == Trigger::BootloaderFound) {
            if (suspended_)
                endBootSession_ = true;
            else
                engine.EndBootloaderSession();
        }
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

    path_ = path;
    options_ = {};
    options_.ServiceMode = engine.ServiceMode();
    if (trigger == Trigger::BootloaderFound) {
        // It answered on this line's port a moment ago.
        options_.Start = FirmwareUpload::Entry::Probe;
    } else {
        options_.Start = FirmwareUpload::Entry::Reset;
        // Without a limiter, service mode looks for a bootloader on the port
        // the limiter was last found on; a name this machine does not list
        // (the first start's "COM1") means the port searched now.
        const QString port = server_.Settings().DefaultComport();
        if (engine.PortList().contains(port))
            options_.BootPort = port;
        engine.SetUploading(true);
    }
    TakeLine();
    return true;
}

// The upload's reset is answered by an ACK: the engine hands the line over
// only between frames, so no ACK of its own can arrive afterwards and be
// taken for that one.
void UploadController::TakeLine() {
    SerialEngine& engine = server_.Engine();
    if (!suspended_ && engine.WaitingForAck()) {
        quietWait_ = connect(&engine, &SerialEngine::TxSlotFreed, this, [this] {
            if (server_.Engine().WaitingForAck())
                return;
            disconnect(quietWait_);
            TakeLine();
        });
        return;
    }
    if (!suspended_) {
        engine.SuspendForUpload();
        suspended_ = true;
    }
    BeginUpload();
}

void UploadController::BeginUpload() {
    // The link as it is when the engine hands over the line.
    options_.LimiterConnected = server_.Engine().State() == LinkState::ConnectedToLimiter;
    window_.Reset();
    window_.SetClosable(false);
    if (!upload_.UploadFile(path_, line_, options_)) {
        window_.SetClosable(true);
        Abandon();
        Q_EMIT Ended(false);
        return;
    }
    mainWindow_.setEnabled(false);
    window_.show();
    window_.raise();
    Q_EMIT Began();
}

void UploadController::Abandon() {
    server_.Engine().SetUploading(false);
    GiveBack();
    busy_ = false;
}

void UploadController::GiveBack() {
    if (!suspended_)
        return;
    suspended_ = false;
    SerialEngine& engine = server_.Engine();
    if (trigger_ == Trigger::BootloaderFound || std::exchange(endBootSession_, false))
        engine.EndBootloaderSession();  // resumes the engine too
    else
        engine.ResumeAfterUpload();
}

void UploadController::OnStep(FirmwareUpload::Step step) { window_.SetStep(step); }

void UploadController::OnFinished(bool ok) {
    lastOk_ = ok;
    server_.Engine().SetUploading(false);
    window_.SetClosable(true);
    const FirmwareUpload::Step step = upload_.CurrentStep();
    if (!ok && !upload_.ErrorText().isEmpty())
        qCInfo(lcUploadUi) << "firmware upload ended:" << upload_.ErrorText();
    if (step == FirmwareUpload::Step::InvalidFile) {
        // The device was not touched: the link goes on at once; the window
        // stays until the user closes it.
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
