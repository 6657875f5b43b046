#pragma once

#include <core/EngineTiming.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>

namespace lmt {
class SerialLine;
}

namespace lmt::server {

class BootloaderProbe;
class MonitorHub;
class PortSearch;
class TransmitScheduler;

enum class LinkState { Searching, ConnectedToLimiter, ConnectedToDisplay, Lost };

// Who has the line, apart from the link's state: nobody yet (or stopped),
// the link (its scheduler runs and input is read), the bootloader probe at
// its own baud rate, or a firmware upload.
enum class EngineState { Stopped, Running, Probing, Suspended };

// The state of the link to the device and of the line it runs on: which
// port is searched or used, whether a limiter or display unit answers, the
// alive that keeps it (and tells when the device lost its login), the
// status texts, the bootloader probe of service mode and the hand-over of
// the line to a firmware upload. It sets what the transmit scheduler may
// send; the frames themselves it only hears about from the engine.
class LinkStateMachine : public QObject {
    Q_OBJECT
public:
    LinkStateMachine(SerialLine& line, MonitorHub& monitors, TransmitScheduler& scheduler,
                     const EngineTiming& timing, QObject* parent = nullptr);

    void SetPortList(const QStringList& ports);
    QStringList PortList() const;
    QString PortName() const;
    bool OpenFirstPort();
    void Start();
    void Stop();
    void RestartSearch();

    LinkState State() const { return state_; }
    bool Connected() const {
        return state_ == LinkState::ConnectedToLimiter || state_ == LinkState::ConnectedToDisplay;
    }
    EngineState LineOwner() const { return owner_; }
    QString StatusText() const { return statusText_; }
    QString StatusLine() const;

    // Service mode searches for the bootloader between logins.
    void SetServiceMode(bool on) { serviceMode_ = on; }
    bool ServiceMode() const { return serviceMode_; }
    // While set, a frame given up does not take the link down.
    void SetUploading(bool on) { uploading_ = on; }
    bool Uploading() const { return uploading_; }

    // ---- what the engine heard from the device
    // An 8A: the limiter answers.
    void AliveReceived();
    // A 95: the display unit answers.
    void DisplayStatusReceived();
    // The device answers an alive (8A or 95), so it still knows the login.
    void AliveAnswered();
    // A frame was acknowledged; for an alive the answer is now due.
    void FrameAcknowledged(uint8_t command);
    // An unexpected command: while searching, this is not our device.
    void UnexpectedCommand();
    // The scheduler gave up a frame.
    void FrameGivenUp();
    // The line failed (the engine has dropped what was in flight).
    void LineFailed();

    // ---- the firmware upload
    void Suspend();
    void Resume();
    void EndBootloaderSession();

Q_SIGNALS:
    void LinkStateChanged(lmt::server::LinkState state);
    void StatusChanged(const QString& text);
    // The link came up on a port (8A while not connected to the limiter).
    void LinkConnected(const QString& port);
    // Service mode found a bootloader: the link is ConnectedToLimiter and
    // Uploading is set until EndBootloaderSession.
    void BootloaderFound();
    // The line was reopened or handed back: a frame half read is void.
    void LineReset();
    // The link's frames in the receive slots are void (given up, lost).
    void ReceiveVoid();

private:
    void SetState(LinkState state);
    void SetOwner(EngineState owner);
    void SetStatusText(const QString& text);
    void UpdateStatusText();
    void DropLink();
    void AliveTick();
    void StatusTick();
    void AliveAnswerMissed();
    void OnSearchIdle();
    void OnPortOpened();
    void StartBootloaderProbe();
    void OnProbeFinished(bool found);

    // In service mode the search alternates: a login, then a look for the
    // bootloader, then a login again.
    enum class SearchStep { Login, Bootloader };

    SerialLine& line_;
    MonitorHub& monitors_;
    TransmitScheduler& scheduler_;
    EngineTiming timing_;
    PortSearch* ports_;
    BootloaderProbe* probe_;
    QTimer aliveTimer_, statusTimer_, aliveAnswer_;
    LinkState state_ = LinkState::Searching;
    EngineState owner_ = EngineState::Stopped;
    EngineState resumeTo_ = EngineState::Running; // after the upload gives the line back
    SearchStep searchStep_ = SearchStep::Login;
    QString statusText_;
    QString connectedPort_;
    int aliveMisses_ = 0;
    bool serviceMode_ = false;
    bool uploading_ = false;
};

} // namespace lmt::server
