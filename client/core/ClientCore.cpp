/*
 * Binds the session, the outgoing queue, the message dispatcher and the no-data watchdog into the
 * client's connection core. Session events update the ConnectionFacts record and the status panel
 * texts; SetFacts and SetPanel emit only when something changes. Received data goes to the
 * dispatcher. Its first callback, Apply, updates device state; its second, Announce, re-emits
 * answers and messages after that. Two timers run alongside: the status poll sends STATUS and,
 * when a limiter is present, a status request; the presence timer declares every device lost when
 * none answers in time. Memory reads and writes are addressed to the limiter when present,
 * otherwise to the display.
 */
#include <core/ClientCore.h>

#include <core/ClientTexts.h>
#include <core/LimiterDisplayLanguage.h>

#include <Cipher.h>
#include <Commands.h>
#include <Language.h>
#include <MemoryMap.h>
#include <Prompts.h>

#include <QLoggingCategory>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcCore, "lmt.client.core")

ClientCore::ClientCore(ProgramLanguage& language, Prompts& prompts, Options options,
                       QObject* parent)
    : QObject(parent), language_(language), prompts_(prompts), options_(options),
      session_(rx_, this),
      queue_([this](const QByteArray& line) { return session_.WriteLine(line); }),
      dispatcher_(
          rx_, [this](const LimiterMessage&, const Arrival& a) { Apply(a); },
          [this](const LimiterMessage& m, const Arrival& a) { Announce(m, a); }),
      watchdog_(prompts, language, this) {
    // Only the connection panel starts with text; the other panels start empty.
    panels_[Index(StatusPanel::Connection)] = Text(txt::NotConnected);

    // Everything the session receives goes on to the dispatcher.
    session_.SetHandOver([this] { dispatcher_.ProcessRXMessages(); });
    connect(&session_, &ClientSession::Connected, this, [this] {
        ChangeFacts([](ConnectionFacts& f) {
            f.socketOpen = true;
            f.phase = ConnectionPhase::Negotiating;
        });
        // Connection success is reported when the socket opens, before any login.
        Q_EMIT ConnectFinished(true, {});
    });
    connect(&session_, &ClientSession::ConnectFailed, this, [this](const QString& error) {
        qCInfo(lcCore) << "connect failed:" << error;
        prompts_.Error(Text(txt::Error), error);
        // A failed connect shows the error and goes back to Idle; refused stays as it was.
        EnterIdle();
        Q_EMIT ConnectFinished(false, error);
    });
    connect(&session_, &ClientSession::ClosedByPeer, this, &ClientCore::OnClosedByPeer);
    connect(&session_, &ClientSession::GreetingReceived, this,
            [this] { SetPanel(StatusPanel::Connection, Text(txt::Negotiating)); });
    connect(&session_, &ClientSession::LoginRetry, this,
            [this] { SetPanel(StatusPanel::Connection, Text(txt::Negotiating)); });
    connect(&session_, &ClientSession::LoginAccepted, this, [this] {
        ChangeFacts([](ConnectionFacts& f) { f.phase = ConnectionPhase::LoggedIn; });
        SetPanel(StatusPanel::Connection, Text(txt::Connected));
        // From login on, a device must answer within presenceMs, or PresenceExpired runs.
        presence_.start(options_.presenceMs);
        Q_EMIT LoginAccepted();
    });
    // Three refusal paths share this lambda. Setting refused makes EnterIdle show "failed to
    // connect" in place of "not connected".
    auto refused = [this](const QString& reason) {
        SetPanel(StatusPanel::Connection, Text(txt::FailedToConnect));
        ChangeFacts([](ConnectionFacts& f) {
            f.refused = true; // the connection panel keeps saying so once idle
            f.phase = ConnectionPhase::Refused;
        });
        Q_EMIT Refused(reason);
    };
    connect(&session_, &ClientSession::FarewellReceived, this, [this, refused] {
        refused(QStringLiteral("the server ended the session"));
        // Our side closed the socket: run what a close by the server runs.
        OnClosedByPeer();
    });
    connect(&session_, &ClientSession::LoginGivenUp, this, [this, refused] {
        refused(QStringLiteral("the server did not accept the login after %1 tries")
                    .arg(ClientSession::MaxLoginTries));
        // Our side closed the socket: run what a close by the server runs.
        OnClosedByPeer();
    });
    connect(&session_, &ClientSession::LoginRejected, this,
            [refused] { refused(QStringLiteral("the server refused the login")); });
    // A full server shows an error and emits Refused, but leaves the facts unchanged.
    connect(&session_, &ClientSession::MaximumClients, this, [this] {
        prompts_.Error(Text(txt::Error), Text(txt::MaximumClients));
        Q_EMIT Refused(QStringLiteral("the maximum number of clients is connected"));
    });
    connect(&session_, &ClientSession::PasswordWindow, this, &ClientCore::PasswordWindowRequested);
    connect(&session_, &ClientSession::ServerStatusReceived, this, &ClientCore::OnServerStatus);
    connect(&session_, &ClientSession::FreeSlots, this, &ClientCore::OnFreeSlots);
    connect(&session_, &ClientSession::FrameDropped, this, &ClientCore::OnFrameDropped);

    // With statusPollMs of zero or less the poll timer is not started.
    statusPoll_.setInterval(options_.statusPollMs);
    connect(&statusPoll_, &QTimer::timeout, this, &ClientCore::StatusPoll);
    if (options_.statusPollMs > 0)
        statusPoll_.start();

    presence_.setInterval(options_.presenceMs);
    connect(&presence_, &QTimer::timeout, this, &ClientCore::PresenceExpired);

    // The core's own consumers: the serial number is cached whoever asked, and
    // the limiter's display language is remembered for the language menu.
    dispatcher_.AddMemoryConsumer(
        MemoryRoute::SerialNumber, nullptr, [] { return true; },
        [this](const MemoryAnswer& a) {
            // Answers at another address, or shorter than the serial number, are ignored.
            if (a.LinearAddress() != mem::SerialNumber.address || a.count < mem::SerialNumber.size)
                return;
            const auto* b = reinterpret_cast<const uint8_t*>(a.data.constData());
            device_.serialNumber = Be24(b);
            Q_EMIT SerialNumberArrived(*device_.serialNumber);
        });
    dispatcher_.AddMemoryConsumer(
        MemoryRoute::DisplayLanguage, nullptr, [] { return true; },
        [this](const MemoryAnswer& a) {
            // Only one-byte answers are taken. SetLimiterLanguage maps any out-of-range index to
            // NoLimiterLanguage.
            if (a.count != 1)
                return;
            SetLimiterLanguage(LimiterLanguageFromCode(a.Byte(0)));
        });
}

ClientCore::~ClientCore() {
    // The session is closed when the core is destroyed.
    session_.Close();
}

QString ClientCore::Text(const LanguageEntry& entry) const {
    return txt::Text(entry, language_.Index());
}

void ClientCore::SetPanel(StatusPanel panel, const QString& text) {
    // Equal text emits nothing, so repeated status reports cause no redraws.
    if (panels_[Index(panel)] == text)
        return;
    panels_[Index(panel)] = text;
    Q_EMIT PanelChanged(panel, text);
}

void ClientCore::SetFacts(const ConnectionFacts& facts) {
    if (facts_ == facts)
        return;
    facts_ = facts;
    Q_EMIT FactsChanged(facts_);
}

void ClientCore::SetServiceMode(bool on) {
    ChangeFacts([on](ConnectionFacts& f) { f.serviceMode = on; });
    // Turning service mode on publishes the current counters. Turning it off leaves them as they
    // are.
    if (on)
        Q_EMIT CountersChanged(txCount_, rxCount_);
}

void ClientCore::SetLimiterLanguage(int index) {
    // Any index outside English..German becomes NoLimiterLanguage. The signal fires even when the
    // value is unchanged.
    limiterLanguage_ = (index >= English && index <= German) ? index : NoLimiterLanguage;
    Q_EMIT LimiterLanguageChanged(limiterLanguage_);
}

void ClientCore::SetCoverMuted(bool muted) {
    if (facts_.coverMuted == muted)
        return;
    ChangeFacts([muted](ConnectionFacts& f) { f.coverMuted = muted; });
    Q_EMIT CoverMuteChanged(muted);
}

void ClientCore::CountTransmit() {
    // Traffic is counted only in service mode.
    if (!facts_.serviceMode)
        return;
    ++txCount_;
    Q_EMIT CountersChanged(txCount_, rxCount_);
}

void ClientCore::CountReceive() {
    if (!facts_.serviceMode)
        return;
    ++rxCount_;
    Q_EMIT CountersChanged(txCount_, rxCount_);
}

void ClientCore::ReleaseDeviceInfo() {
    // DeviceInfoReleased fires only when some device info was actually held.
    const bool had = !device_.Empty();
    device_.Release();
    if (had)
        Q_EMIT DeviceInfoReleased();
}

// --- Connection ---------------------------------------------------------------

void ClientCore::Connect(const QString& host) {
    // Per-connection facts are cleared here; serviceMode, coverMuted and serverBusy carry over.
    presence_.stop();
    ChangeFacts([](ConnectionFacts& f) {
        f.phase = ConnectionPhase::Connecting;
        f.device = AnsweringDevice::None;
        f.limiterPresent = f.displayPresent = false;
        f.refused = false;
        f.waitingForIdle = false;
    });
    SetPanel(StatusPanel::Connection, Text(txt::Connecting));
    QString target = host;
    // Spaces are removed from the host text before opening the connection.
    target.remove(QLatin1Char(' '));
    qCInfo(lcCore) << "connecting to" << target << options_.netPort;
    session_.Open(target, options_.netPort, options_.connectTimeoutMs);
}

void ClientCore::EnterIdle() {
    // What outlives a connection stays: the service mode, the cover state, a
    // refusal for the panel, and the server's last word on its queue.
    ChangeFacts([](ConnectionFacts& f) {
        f.phase = ConnectionPhase::Idle;
        f.socketOpen = false;
        f.device = AnsweringDevice::None;
        f.limiterPresent = f.displayPresent = false;
    });
    // A refusal recorded earlier keeps the connection panel at "failed to connect".
    SetPanel(StatusPanel::Connection,
             Text(facts_.refused ? txt::FailedToConnect : txt::NotConnected));
    SetPanel(StatusPanel::Server, QString());
    SetPanel(StatusPanel::Device, QString());
}

void ClientCore::Disconnect() {
    presence_.stop();
    ChangeFacts([](ConnectionFacts& f) { f.device = AnsweringDevice::None; });
    // When a device is present and the server reports queued work, the close waits. OnFreeSlots
    // finishes it once every slot is free. A second Disconnect in the meantime does not emit
    // BusyWait(true) again.
    if (session_.IsConnected() && facts_.DevicePresent() && facts_.serverBusy) {
        // Let the server finish what we queued before we go.
        const bool waiting = facts_.waitingForIdle;
        ChangeFacts([](ConnectionFacts& f) {
            f.phase = ConnectionPhase::Closing;
            f.waitingForIdle = true;
        });
        if (!waiting)
            Q_EMIT BusyWait(true);
        return;
    }
    FinishDisconnect();
}

void ClientCore::FinishDisconnect() {
    // FinishDisconnect is reached directly, from OnFreeSlots and from OnClosedByPeer. It emits
    // Disconnected each time, even when no session was open.
    if (facts_.waitingForIdle) {
        ChangeFacts([](ConnectionFacts& f) { f.waitingForIdle = false; });
        Q_EMIT BusyWait(false);
    }
    if (session_.IsConnected() || session_.IsConnecting()) {
        SetPanel(StatusPanel::Activity, QString());
        session_.Close();
        ChangeFacts([](ConnectionFacts& f) {
            f.serverBusy = f.limiterPresent = false;
            f.socketOpen = false;
        });
    }
    ReleaseDeviceInfo();
    Q_EMIT Disconnected();
    EnterIdle();
}

void ClientCore::OnClosedByPeer() {
    presence_.stop();
    ChangeFacts([](ConnectionFacts& f) {
        f.limiterPresent = f.displayPresent = false;
        // Nothing is queued for us any more: no "Working..." without a connection.
        f.serverBusy = false;
        f.device = AnsweringDevice::None;
        f.socketOpen = false;
    });
    SetPanel(StatusPanel::Activity, QString());
    FinishDisconnect();
}

// --- Server lines ---------------------------------------------------------------

void ClientCore::OnServerStatus(const ServerStatus& status) {
    // Only NoDevice sets the device panel here; otherwise the device's own reports fill it.
    if (status.device == ServerStatus::Device::NoDevice)
        SetPanel(StatusPanel::Device, Text(txt::NoDevice));
    switch (status.rights) {
    case ServerStatus::Rights::ReadOnly:
        SetPanel(StatusPanel::Server, Text(txt::ServerReadOnly));
        break;
    case ServerStatus::Rights::ReadWrite:
        SetPanel(StatusPanel::Server, Text(txt::ServerReadWrite));
        break;
    case ServerStatus::Rights::None:
        SetPanel(StatusPanel::Server, Text(txt::ServerReady));
        break;
    }
    Q_EMIT ServerStatusArrived(status);
}

void ClientCore::OnFreeSlots(int free, int total) {
    // The server counts as busy when free < total: with 3 of 4 slots free the panel shows
    // "Working".
    ChangeFacts([busy = free < total](ConnectionFacts& f) { f.serverBusy = busy; });
    SetPanel(StatusPanel::Activity, facts_.serverBusy ? Text(txt::Working) : QString());
    Q_EMIT FreeSlotsChanged(free, total);
    // A deferred Disconnect ends here once the server reports no work queued.
    if (facts_.waitingForIdle && !facts_.serverBusy)
        FinishDisconnect();
}

void ClientCore::ServiceBox(const LanguageEntry& entry, const QString& dump) {
    prompts_.Error(Text(txt::CommunicationsError), Text(entry) + dump);
}

void ClientCore::OnFrameDropped(FrameLineResult result, const QString& dump) {
    // Dropped frames are reported only in service mode.
    if (!facts_.serviceMode)
        return;
    if (result == FrameLineResult::BadlyFormed)
        ServiceBox(txt::BadlyFormedMessage, dump);
    else if (result == FrameLineResult::InvalidShape)
        ServiceBox(txt::InvalidToken, dump);
}

// --- Device messages -------------------------------------------------------------

void ClientCore::Apply(const Arrival& a) {
    using K = Arrival::Kind;
    switch (a.kind) {
    case K::Nothing:
        break;
    case K::LimiterFirmware:
        device_.limiterFirmware = a.firmware;
        Q_EMIT FirmwareInfoArrived(a.firmware);
        // An update is announced only when a latest firmware is known and newer than the
        // limiter's.
        if (latestFirmware_ && FirmwareNewer(*latestFirmware_, a.firmware))
            Q_EMIT FirmwareUpdateAvailable(*latestFirmware_, a.firmware);
        break;
    case K::LimiterStatus:
        SetPanel(StatusPanel::Device, Text(*a.verdict.text));
        // A cover verdict that is neither Muted nor NotMuted leaves the cover state unchanged.
        if (a.verdict.cover == CoverMute::Muted)
            SetCoverMuted(true);
        else if (a.verdict.cover == CoverMute::NotMuted)
            SetCoverMuted(false);
        Q_EMIT LimiterStatusArrived(a.status);
        break;
    case K::Alive:
        ApplyAlive();
        break;
    case K::DisplayFirmware:
        device_.displayFirmware = a.firmware;
        Q_EMIT DisplayFirmwareInfoArrived(a.firmware);
        break;
    case K::DisplayStatus:
        ApplyDisplayStatus(a.display);
        break;
    case K::MemoryAnswer:
    case K::IllegalAnswer:
        ApplyMemoryAnswer(a);
        break;
    case K::DisplayAnswer:
        break; // for the display window's consumers alone
    case K::UnknownData:
        if (facts_.serviceMode)
            ServiceBox(txt::UnknownData, a.dump);
        break;
    }
}

void ClientCore::Announce(const LimiterMessage& message, const Arrival& a) {
    // Tools see every answer, after the consumers have had theirs.
    if (a.answer)
        Q_EMIT MemoryAnswerArrived(*a.answer);
    // Observers see the message once the core has acted on it.
    Q_EMIT MessageArrived(message);
}

void ClientCore::ApplyAlive() {
    // On the first Alive after absence, the display language, firmware and serial number are
    // requested, in that order. The core's own consumers keep the answers.
    if (!facts_.limiterPresent) {
        // A limiter has appeared: its language, firmware and serial number.
        ChangeFacts([](ConnectionFacts& f) { f.limiterPresent = true; });
        using mem::DisplayLanguage, mem::SerialNumber;
        GetDataFromEEPROM(DisplayLanguage.area, DisplayLanguage.address, DisplayLanguage.size);
        QueueCommand(Cmd::RequestFirmware);
        GetDataFromEEPROM(SerialNumber.area, SerialNumber.address, SerialNumber.size);
    }
    // Every Alive marks the limiter as the answering device and restarts the presence timer.
    ChangeFacts([](ConnectionFacts& f) { f.device = AnsweringDevice::Limiter; });
    RestartPresence();
}

void ClientCore::ApplyDisplayStatus(const DisplayStatusReport& report) {
    ChangeFacts([](ConnectionFacts& f) { f.device = AnsweringDevice::Display; });
    SetPanel(StatusPanel::Device, Text(txt::ConnectedToDisplay));
    RestartPresence();
    // The display's firmware is requested once per appearance.
    if (!facts_.displayPresent) {
        ChangeFacts([](ConnectionFacts& f) { f.displayPresent = true; });
        QueueCommand(Cmd::DisplayReadFirmware);
    }
    // The status record is created by the first report and updated in place by later ones.
    DisplayStatusRecord& record =
        device_.displayStatus ? *device_.displayStatus : device_.displayStatus.emplace();
    report.ApplyTo(record);
    Q_EMIT DisplayStatusArrived(record);
}

void ClientCore::ApplyMemoryAnswer(const Arrival& a) {
    // Both valid and illegal memory answers count as received traffic.
    CountReceive();
    if (a.kind == Arrival::Kind::IllegalAnswer && facts_.serviceMode)
        ServiceBox(txt::IllegalCommand, a.dump);
}

// --- Timers ---------------------------------------------------------------------

void ClientCore::StatusPoll() {
    // Nothing is polled before login.
    if (!facts_.LoggedIn())
        return;
    session_.WriteLine("STATUS");
    if (facts_.limiterPresent)
        queue_.QueueCommand(Cmd::RequestStatus);
}

void ClientCore::RestartPresence() {
    presence_.stop();
    presence_.setInterval(options_.presenceMs);
    presence_.start();
}

void ClientCore::PresenceExpired() {
    qCInfo(lcCore) << "no device answered for" << options_.presenceMs << "ms";
    SetPanel(StatusPanel::Device, Text(txt::NoDevice));
    presence_.stop();
    ChangeFacts([](ConnectionFacts& f) { f.limiterPresent = f.displayPresent = false; });
    ReleaseDeviceInfo();
    Q_EMIT DevicesLost();
}

// --- Requests -------------------------------------------------------------------

void ClientCore::GetDataFromEEPROM(uint8_t area, int32_t address, uint8_t count) {
    std::optional<LimiterMessage> m;
    // The limiter is preferred over the display, and only reads addressed to the limiter are
    // counted as transmitted. With no device, the read is dropped.
    if (facts_.limiterPresent) {
        CountTransmit();
        m = MakeReadRequest(area, address, count, false);
    } else if (facts_.displayPresent) {
        m = MakeReadRequest(area, address, count, true);
    } else {
        return;
    }
    if (!m) {
        qCWarning(lcCore) << "read request outside the memory map:" << area << address << count;
        return;
    }
    queue_.Queue(*m);
}

void ClientCore::StoreDataToEEPROM(uint8_t area, int32_t address, const uint8_t* data,
                                   uint8_t count) {
    if (!facts_.DevicePresent())
        return;
    // Writes go to the display only when no limiter is present.
    const auto m = MakeWriteRequest(area, address, data, count, !facts_.limiterPresent);
    if (!m) {
        qCWarning(lcCore) << "write request outside the memory map:" << area << address << count;
        return;
    }
    queue_.Queue(*m);
}

void ClientCore::RequestServerStatus() {
    session_.WriteLine("STATUS");
}

void ClientCore::SendPassword(const QString& password) {
    // Single-byte text, as the server's password store keeps it.
    session_.WriteLine("LMT PASSWORD: " +
                       EncodePassword(password.toLatin1(), PasswordLineBlock).toLatin1());
}

} // namespace lmt::client
