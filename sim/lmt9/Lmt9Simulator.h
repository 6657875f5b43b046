#pragma once

#include <common/PreciseTimer.h>
#include <lmt9/Bootloader.h>
#include <lmt9/DeviceValues.h>
#include <lmt9/DisplayDevice.h>
#include <lmt9/FaultInjector.h>
#include <lmt9/LimiterStatus.h>
#include <lmt9/LinkPeer.h>
#include <lmt9/Lmt9Device.h>
#include <lmt9/MemoryImage.h>

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lmt::sim {

struct SimConfig {
    bool display = false;       // the display unit instead of the limiter
    FirmwareVersion firmware{}; // used when firmwareSet
    bool firmwareSet = false;
    uint32_t seed = 1;
    double drop = 0.0;
    double corrupt = 0.0;
    int days = 0;
    uint32_t serialNumber = DefaultSerialNumber;
    QString imageOut;     // where an uploaded firmware image is saved
    QDateTime clockStart; // device clock at start; invalid: the host's
    // The device works this long on each command between its ACK and its
    // answer, one command at a time (0: it answers at once).
    int answerDelayMs = 0;
    double noiseDb = 0.0; // peak noise on the limiter's microphone readings
};

// The whole simulated device without its transport: bytes from the line go in
// through Feed, bytes for the line come out through Output. The limiter (or
// the display unit), its link peer and its bootloader live here, together with
// the live controls of the console commands.
class Lmt9Simulator : public QObject {
    Q_OBJECT
public:
    Lmt9Simulator(const SimConfig& config, const Clock& host, QObject* parent = nullptr);
    ~Lmt9Simulator() override;

    // Bytes from the line; arrivalNs is when the last of them arrived
    // (MonotonicNs(); -1: now). What the device sends in answer is sent from
    // that moment.
    void Feed(const QByteArray& bytes, qint64 arrivalNs = -1);

    // When the bytes the device has sent so far will all have left it
    // (MonotonicNs()): the transport's byte clock. Without one the line
    // counts as free at once.
    using LineClock = std::function<qint64()>;
    void SetLineClock(LineClock busyUntilNs) { lineClock_ = std::move(busyUntilNs); }

    // Live controls.
    void SetSilent(bool silent);
    bool Silent() const { return silent_; }
    void NackNext(int n) { faults_.NackNext(n); }
    void SetMicLevel(double dbA) { device_->SetMicLevel(dbA); }
    // False for the display unit, which has no cover.
    bool SetCoverOpen(bool open);
    // The cable is pulled for `seconds`; then power returns.
    void Unplug(int seconds);
    bool Unplugged() const { return unplugged_; }
    QString StatusText() const;

    const SimConfig& Config() const { return config_; }
    MemoryImage& Memory() { return memory_; }
    LinkPeer& Link() { return link_; }
    Bootloader& Boot() { return boot_; }
    FaultInjector& Faults() { return faults_; }
    DeviceModel& Device() { return *device_; }
    Lmt9Device* Limiter() { return limiter_; }
    DisplayDevice* Display() { return display_; }
    LimiterStatus& Status() { return status_; }

signals:
    // Bytes for the line, sent at sentNs (-1: now).
    void Output(const QByteArray& bytes, qint64 sentNs);
    void Notice(const QString& text);
    // The line was cut: bytes on their way out are lost.
    void LineCut();

private:
    void Send(const QByteArray& bytes);
    void PlugIn();
    void Take(const LimiterMessage& message);
    void StartNext();
    void TakeDue();
    void ForgetCommands();
    qint64 LineFreeNs(qint64 atLeast) const;

    SimConfig config_;
    FaultInjector faults_;
    MemoryImage memory_;
    LimiterStatus status_;
    LinkPeer link_;
    Bootloader boot_;
    std::unique_ptr<DeviceModel> device_;
    Lmt9Device* limiter_ = nullptr;
    DisplayDevice* display_ = nullptr;
    QTimer plugTimer_;
    // With an answer delay the device is a single worker: frames in its
    // input, not yet ACKed, with the moment each arrived (MonotonicNs()); the
    // one it works on, due at workDueNs_; and when it is free for the next
    // one: once the answer before has left it.
    std::deque<std::pair<qint64, LimiterMessage>> inbox_;
    std::optional<LimiterMessage> working_;
    qint64 workDueNs_ = 0;
    qint64 freeNs_ = 0;
    PreciseTimer thinkTimer_;
    LineClock lineClock_;
    // The moment of the event being handled: what is sent now is sent then.
    qint64 eventNs_ = -1;
    bool silent_ = false;
    bool unplugged_ = false;
};

} // namespace lmt::sim
