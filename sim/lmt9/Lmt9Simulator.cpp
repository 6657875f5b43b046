#include "Lmt9Simulator.h"

#include <lmt9/FactoryImage.h>
#include <lmt9/LogGenerator.h>

#include <QLoggingCategory>

#include <algorithm>

namespace lmt::sim {

Q_LOGGING_CATEGORY(lcSim, "lmt.sim", QtInfoMsg)

namespace {
// Sets the moment of the event being handled for as long as it is handled
// (-1 keeps "now"); handlers nest when a reply is itself handled at once.
class EventMoment {
public:
    EventMoment(qint64& slot, qint64 ns) : slot_(slot), saved_(slot) {
        if (ns >= 0)
            slot_ = ns;
    }
    ~EventMoment() { slot_ = saved_; }
    EventMoment(const EventMoment&) = delete;
    EventMoment& operator=(const EventMoment&) = delete;

private:
    qint64& slot_;
    qint64 saved_;
};
} // namespace

Lmt9Simulator::Lmt9Simulator(const SimConfig& config, const Clock& host, QObject* parent)
    : QObject(parent), config_(config), faults_(config.seed), memory_(host), status_(host),
      link_(faults_) {
    faults_.SetDropProbability(config.drop);
    faults_.SetCorruptProbability(config.corrupt);
    boot_.SetImageFile(config.imageOut);

    memory_.Rtc().Set(config.clockStart.isValid() ? config.clockStart
                                                  : RealTimeClock::HostStandardTime(host));
    status_.Acoustics().SetNoise(config.noiseDb);
    const QDate today = memory_.Rtc().Now().date();
    FillFactoryImage(memory_, today, config.serialNumber);
    LogGenerator(config.seed, today).Fill(memory_, config.days);

    if (config.display) {
        auto display = std::make_unique<DisplayDevice>();
        display_ = display.get();
        if (config.firmwareSet)
            display->SetFirmware(config.firmware);
        device_ = std::move(display);
    } else {
        auto limiter = std::make_unique<Lmt9Device>(memory_, status_, config.seed);
        limiter_ = limiter.get();
        if (config.firmwareSet)
            limiter->SetFirmware(config.firmware);
        device_ = std::move(limiter);
    }

    link_.SetHoldAcks(config.answerDelayMs > 0);
    connect(&link_, &LinkPeer::Output, this, &Lmt9Simulator::Send);
    connect(&link_, &LinkPeer::Received, this, &Lmt9Simulator::Take);
    connect(&thinkTimer_, &PreciseTimer::Fired, this, &Lmt9Simulator::TakeDue);
    connect(device_.get(), &DeviceModel::Answer, this,
            [this](const LimiterMessage& m) { link_.Send(m); });
    connect(device_.get(), &DeviceModel::Notice, this, &Lmt9Simulator::Notice);
    connect(device_.get(), &DeviceModel::ResetRequested, this, [this] {
        link_.Reset();
        ForgetCommands();
        boot_.Enter();
    });
    connect(&boot_, &Bootloader::Output, this, &Lmt9Simulator::Send);
    connect(&boot_, &Bootloader::Notice, this, &Lmt9Simulator::Notice);

    plugTimer_.setSingleShot(true);
    connect(&plugTimer_, &QTimer::timeout, this, &Lmt9Simulator::PlugIn);
}

Lmt9Simulator::~Lmt9Simulator() = default;

void Lmt9Simulator::Feed(const QByteArray& bytes, qint64 arrivalNs) {
    if (unplugged_ || silent_) {
        qCDebug(lcSim) << bytes.size() << "bytes unheard:" << (unplugged_ ? "unplugged" : "silent");
        return;
    }
    const EventMoment moment(eventNs_, arrivalNs);
    int taken = 0;
    if (boot_.Active())
        taken = boot_.Feed(bytes);
    if (taken < bytes.size())
        link_.Feed(taken ? bytes.mid(taken) : bytes);
}

// A good frame came in. Without an answer delay it was ACKed and the device
// acts on it at once. With one, the device handles one command at a time, as
// a controller that polls its input between commands does: the frame waits
// in its input until the answer before it has left, is ACKed then, worked on
// for the delay, and answered; frames keep their order.
void Lmt9Simulator::Take(const LimiterMessage& message) {
    if (config_.answerDelayMs <= 0) {
        if (!boot_.Active())
            device_->Handle(message);
        return;
    }
    inbox_.emplace_back(eventNs_ >= 0 ? eventNs_ : MonotonicNs(), message);
    if (!working_)
        StartNext();
}

// The next frame in the input: its ACK goes out when both it and the device
// are there, and the work starts once the ACK has left.
void Lmt9Simulator::StartNext() {
    if (working_ || inbox_.empty())
        return;
    const auto [arrivedNs, message] = inbox_.front();
    inbox_.pop_front();
    const qint64 startNs = std::max(arrivedNs, freeNs_);
    {
        const EventMoment moment(eventNs_, startNs);
        link_.Ack();
    }
    working_ = message;
    workDueNs_ = LineFreeNs(startNs) + qint64(config_.answerDelayMs) * 1000000;
    thinkTimer_.StartAt(workDueNs_);
}

// The work is over: the device answers at the moment it ended, even when the
// wake-up came a little later, and is free again once the answer has left.
void Lmt9Simulator::TakeDue() {
    if (!working_)
        return;
    const LimiterMessage m = *working_;
    working_.reset();
    {
        const EventMoment moment(eventNs_, workDueNs_);
        if (!boot_.Active() && !unplugged_ && !silent_)
            device_->Handle(m);
    }
    freeNs_ = LineFreeNs(workDueNs_);
    StartNext();
}

qint64 Lmt9Simulator::LineFreeNs(qint64 atLeast) const {
    return lineClock_ ? std::max(atLeast, lineClock_()) : atLeast;
}

void Lmt9Simulator::ForgetCommands() {
    inbox_.clear();
    working_.reset();
    freeNs_ = 0;
    thinkTimer_.Stop();
}

void Lmt9Simulator::Send(const QByteArray& bytes) {
    if (unplugged_ || silent_)
        return;
    emit Output(bytes, eventNs_);
}

void Lmt9Simulator::SetSilent(bool silent) {
    if (silent == silent_)
        return;
    silent_ = silent;
    link_.Reset();
    ForgetCommands();
    if (silent)
        emit LineCut();
}

bool Lmt9Simulator::SetCoverOpen(bool open) {
    if (!limiter_)
        return false;
    limiter_->SetCoverOpen(open);
    return true;
}

void Lmt9Simulator::Unplug(int seconds) {
    unplugged_ = true;
    link_.Reset();
    ForgetCommands();
    boot_.PowerUp(); // the window or a half-read block does not survive
    emit LineCut();
    emit Notice(QStringLiteral("UNPLUGGED for %1 s").arg(seconds));
    plugTimer_.start(seconds * 1000);
}

void Lmt9Simulator::PlugIn() {
    unplugged_ = false;
    link_.Reset();
    boot_.PowerUp();
    device_->PowerUp();
    emit Notice(QStringLiteral("PLUGGED"));
}

QString Lmt9Simulator::StatusText() const {
    const LinkPeer::Stats& s = link_.Statistics();
    static const char* bootStates[] = {"off", "window", "probed", "programming"};
    QStringList lines;
    lines << QStringLiteral("device: ") + device_->Describe();
    lines << QStringLiteral("line: %1%2 drop %3 corrupt %4 nack-next %5")
                 .arg(silent_ ? QStringLiteral("silent") : QStringLiteral("talking"))
                 .arg(unplugged_ ? QStringLiteral(" unplugged") : QString())
                 .arg(faults_.DropProbability())
                 .arg(faults_.CorruptProbability())
                 .arg(faults_.PendingNacks());
    lines << QStringLiteral("link: frames-in %1 bad-crc %2 faults %3 acks-in %4 nacks-in %5 "
                            "sent %6 resends %7 given-up %8 dropped %9 corrupted %10")
                 .arg(s.framesIn)
                 .arg(s.badCrcIn)
                 .arg(s.faultsIn)
                 .arg(s.acksIn)
                 .arg(s.nacksIn)
                 .arg(s.transmissions)
                 .arg(s.resends)
                 .arg(s.givenUp)
                 .arg(s.dropped)
                 .arg(s.corrupted);
    if (!limiter_)
        return lines.join(QLatin1Char('\n')); // the display unit has no bootloader or clock
    lines << QStringLiteral("bootloader: %1 uploads %2 blocks %3 refused %4 image-md5 %5")
                 .arg(QLatin1String(bootStates[int(boot_.CurrentState())]))
                 .arg(boot_.Uploads())
                 .arg(boot_.BlocksAccepted())
                 .arg(boot_.BlocksRefused())
                 .arg(boot_.ImageMd5());
    lines << QStringLiteral("clock: %1 standard time, daylight saving %2")
                 .arg(memory_.Rtc().Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                 .arg(LimiterStatus::DaylightSaving(memory_) ? QStringLiteral("on")
                                                             : QStringLiteral("off"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace lmt::sim
