/*
 * Follows the serial engine's signals to keep a published limiter state (link, port, serial
 * number, firmware, limits, client count) and turns changes into telemetry events. When the link
 * reaches a limiter while running, it queues reads of the limits and the serial number; answers
 * addressed to the server come back through OnOwnAnswer. Status reports from any source go through
 * OnStatus, which updates the current level and sends sanction and cover events on their rising
 * edges. Poll asks for a status only when no recent report came and none of its own is pending.
 * Refresh recomputes derived fields and emits StateChanged only when the state differs from the
 * last one published.
 */
#include "LimiterWatch.h"

#include <core/ClientHub.h>
#include <core/FirmwareSession.h>
#include <core/SerialNumberService.h>

#include <Clock.h>
#include <Commands.h>
#include <MemoryMap.h>

namespace lmt::server {

namespace {
// The serial number with the byte after it: four bytes, so that the answer
// is not the three-byte read the serial-number service acts on (its own
// read of FF FF FF would ask the maker for a new number).
constexpr uint8_t kSerialReadCount = 4;

// A report this much younger than the poll period makes our own poll
// unnecessary (a client polls already).
constexpr int kPollSlackMs = 250;

// A serial-number write is an 8-byte Write of three data bytes (Data[2] == 3) to the serial
// number's bank, high and low address; the number itself follows in Data[6..8].
bool IsSerialWrite(const LimiterMessage& m) {
    const mem::WireAddress& at = mem::SerialNumberOnWire;
    return m.Command() == Cmd::Write && m.Length == 8 && m.Data[2] == 3 && m.Data[3] == at.bank &&
           m.Data[4] == at.high && m.Data[5] == at.low;
}

// Three bytes, high first, from Data[6..8]; the write and the read answer both carry the number
// there, so 01 02 03 gives 0x010203.
quint32 Serial(const LimiterMessage& m) {
    return quint32(m.Data[6]) << 16 | quint32(m.Data[7]) << 8 | m.Data[8];
}
} // namespace

LimiterWatch::LimiterWatch(SerialEngine& engine, SerialNumberService& serials, const Clock& clock,
                           int pollSeconds, QObject* parent)
    : QObject(parent), engine_(engine), serials_(serials), clock_(clock),
      pollMs_(pollSeconds * 1000) {
    // levelAtMs_, pollSentMs_ and sanctionSinceMs_ are all measured on this timer, not on the
    // clock.
    since_.start();
    pollTimer_.setInterval(pollMs_);
    connect(&pollTimer_, &QTimer::timeout, this, &LimiterWatch::Poll);
    connect(&engine_, &SerialEngine::LinkStateChanged, this, &LimiterWatch::OnLinkState);
    connect(&engine_, &SerialEngine::FrameDispatched, this, &LimiterWatch::OnFrame);
    connect(&engine_, &SerialEngine::ReadAnswerRouted, this, &LimiterWatch::OnOwnAnswer);
    connect(&engine_, &SerialEngine::FrameAcknowledged, this, &LimiterWatch::OnAcknowledged);
    connect(&engine_, &SerialEngine::FrameSent, this,
            [this](const LimiterMessage&, int transmission) {
                // The first transmission of a frame counts as a frame, any repeat as a retry.
                if (transmission == 1)
                    ++counters_.relayFrames;
                else
                    ++counters_.relayRetries;
            });
    connect(&engine_, &SerialEngine::MessageFinished, this, [this](quint64 ticket, bool acked) {
        // A poll given up or dropped is never answered: the next tick asks again.
        if (ticket != 0 && ticket == pollTicket_ && !acked)
            pollTicket_ = 0;
    });
    connect(&engine_, &SerialEngine::FirmwareInfoReceived, this, [this](const FirmwareInfo& f) {
        QString text = QStringLiteral("%1.%2 bld %3").arg(f.major).arg(f.minor).arg(f.build);
        // E.g. major 1, minor 2, build 34, spc 5 gives "1.2 bld 34 spc 5"; with spc 0 the suffix
        // is left out.
        if (f.spc != 0)
            text += QStringLiteral(" spc %1").arg(f.spc);
        state_.firmware = text;
        Refresh();
    });
}

void LimiterWatch::WatchClients(ClientHub& hub) {
    // The count is taken now so the state is right before the first ClientsChanged arrives.
    state_.clients = hub.ConnectedClients();
    connect(&hub, &ClientHub::ClientsChanged, this, [this](int count) {
        state_.clients = count;
        Refresh();
    });
    connect(&hub, &ClientHub::ClientAccepted, this, [this](const QString& peer) {
        Emit(QStringLiteral("client_connected"), {{QStringLiteral("address"), peer}});
    });
    connect(&hub, &ClientHub::ClientRefused, this, [this](const QString& peer, const QString& why) {
        Emit(QStringLiteral("client_refused"),
             {{QStringLiteral("address"), peer}, {QStringLiteral("reason"), why}});
    });
}

void LimiterWatch::WatchFirmware(FirmwareSession& session) {
    connect(&session, &FirmwareSession::Finished, this, [this](bool ok) {
        Emit(QStringLiteral("firmware_uploaded"), {{QStringLiteral("ok"), ok}});
    });
}

void LimiterWatch::Start() {
    running_ = true;
    pollTimer_.start();
    // Started on a link that is already up: what the link-up would have read.
    if (engine_.State() == LinkState::ConnectedToLimiter && !limiterLinked_)
        OnLinkState(engine_.State());
}

void LimiterWatch::Stop() {
    running_ = false;
    pollTimer_.stop();
}

std::optional<LevelReading> LimiterWatch::Level() const {
    // A reading counts only while the link is up and for three poll periods after it came; with
    // pollSeconds 2 a report older than 6000 ms yields nullopt.
    if (!level_ || !state_.linkUp || since_.elapsed() - levelAtMs_ > 3 * pollMs_)
        return std::nullopt;
    return level_;
}

void LimiterWatch::Report(const TelemetryEvent& event) {
    TelemetryEvent e = event;
    // An event without a time gets the clock's current time.
    if (!e.time.isValid())
        e.time = clock_.Now();
    Q_EMIT EventOccurred(e);
}

void LimiterWatch::Emit(const QString& type, const QJsonObject& details) {
    Q_EMIT EventOccurred({type, clock_.Now(), details});
}

// ---------------------------------------------------------------- link

void LimiterWatch::OnLinkState(LinkState state) {
    // A display counts as a link, but only a limiter starts the reads.
    const bool up =
        state == LinkState::ConnectedToLimiter || state == LinkState::ConnectedToDisplay;
    const bool limiter = state == LinkState::ConnectedToLimiter;
    if (up && !state_.linkUp) {
        state_.port = engine_.PortName();
        Emit(QStringLiteral("link_found"), {{QStringLiteral("port"), state_.port}});
    } else if (!up && state_.linkUp) {
        Emit(QStringLiteral("link_lost"), {{QStringLiteral("port"), state_.port}});
        // What the next limiter runs with is read again when it is there.
        limits_ = LiveLimits{};
        level_.reset();
        pollTicket_ = 0;
    }
    state_.linkUp = up;
    // The reads go out once per change into the limiter state, and only while running;
    // limiterLinked_ is updated after, so a repeated limiter state reads nothing.
    if (limiter && !limiterLinked_ && running_) {
        ReadLimits();
        ReadSerial();
    }
    limiterLinked_ = limiter;
    Refresh();
}

void LimiterWatch::ReadLimits() {
    // Spans that have no wire address are skipped; answers come back with requester 0 and are
    // handed to limits_.TakeAnswer.
    for (const mem::Span& read : LiveLimits::LimitReads()) {
        const std::optional<mem::WireAddress> at = mem::ToWire(read);
        if (at)
            engine_.QueueMessage(
                LimiterMessage::Make({Cmd::Read, uint8_t(read.size), at->bank, at->high, at->low}),
                Origin::Server);
    }
}

void LimiterWatch::ReadSerial() {
    const mem::WireAddress& at = mem::SerialNumberOnWire;
    engine_.QueueMessage(
        LimiterMessage::Make({Cmd::Read, kSerialReadCount, at.bank, at.high, at.low}),
        Origin::Server);
}

// ---------------------------------------------------------------- frames

void LimiterWatch::Poll() {
    if (!running_ || engine_.State() != LinkState::ConnectedToLimiter)
        return;
    const qint64 now = since_.elapsed();
    // With pollMs_ 1000 the slack leaves 750 ms: a report 700 ms old skips this tick, one 800 ms
    // old does not.
    if (levelAtMs_ >= 0 && now - levelAtMs_ < pollMs_ - kPollSlackMs)
        return; // a client's poll brought a report
    // A pending poll older than three periods is taken as lost and asked again.
    if (pollTicket_ != 0 && now - pollSentMs_ < 3 * pollMs_)
        return; // ours is still on its way
    // The ticket is matched against MessageFinished so a poll given up frees the way for the next.
    pollTicket_ = engine_.QueueMessage(LimiterMessage::Make({Cmd::RequestStatus}), Origin::Server);
    pollSentMs_ = now;
}

void LimiterWatch::OnFrame(const LimiterMessage& m) {
    ++counters_.relayFrames;
    if (m.Command() == Cmd::SystemStatus) {
        if (const std::optional<LimiterStatus> status = LimiterStatusFromMessage(m))
            OnStatus(*status);
    } else if (m.Command() == Cmd::ReadAnswer && SerialNumberService::IsSerialNumberAnswer(m)) {
        state_.serial = Serial(m); // a client's read, on its way to the client
        Refresh();
    }
}

void LimiterWatch::OnOwnAnswer(const LimiterMessage& m, ClientId requester) {
    // Only answers to the server's own requests (requester 0) are handled here.
    if (requester != 0)
        return;
    if (m.Command() == Cmd::SystemStatus) {
        // The status in this answer is not evaluated here; the answer only clears the pending
        // poll.
        pollTicket_ = 0;
        return;
    }
    const mem::WireAddress& at = mem::SerialNumberOnWire;
    // The length is 5 + 4 = 9: only the four-byte read of the serial address matches, not a
    // client's three-byte read.
    if (m.Command() == Cmd::ReadAnswer && m.Length == 5 + kSerialReadCount &&
        m.Data[2] == kSerialReadCount && m.Data[3] == at.bank && m.Data[4] == at.high &&
        m.Data[5] == at.low) {
        const quint32 serial = Serial(m);
        if (serial == 0xFFFFFF)
            state_.serial.reset(); // none yet
        else
            state_.serial = serial;
        Refresh();
        return;
    }
    // Any other own answer is offered to the limits; Refresh runs only when it was taken.
    if (limits_.TakeAnswer(m))
        Refresh();
}

void LimiterWatch::OnAcknowledged(const LimiterMessage& m) {
    if (m.Command() == Cmd::Write) {
        // Counts acknowledged writes until the next ReInit, which reports and resets the count.
        ++writesSinceReInit_;
        if (IsSerialWrite(m)) {
            const quint32 serial = Serial(m);
            if (serial == 0xFFFFFF)
                state_.serial.reset();
            else
                state_.serial = serial;
            Refresh();
        }
    } else if (m.Command() == Cmd::ReInit) {
        // The limiter now runs with what was stored: its limits may have changed.
        Emit(QStringLiteral("settings_written"),
             {{QStringLiteral("writes"), writesSinceReInit_}, {QStringLiteral("activated"), true}});
        writesSinceReInit_ = 0;
        if (running_ && engine_.State() == LinkState::ConnectedToLimiter)
            ReadLimits();
    }
}

void LimiterWatch::OnStatus(const LimiterStatus& status) {
    const StatusEvaluation e = EvaluateStatus(status);
    // Only Muted and NotMuted change coverMuted_; any other value keeps the last one.
    if (e.cover == CoverMute::Muted)
        coverMuted_ = true;
    else if (e.cover == CoverMute::NotMuted)
        coverMuted_ = false;

    LevelReading r;
    r.time = clock_.Now();
    r.status = status;
    r.limit = limits_.At(r.time);
    r.muted = coverMuted_ || e.condition == StatusCondition::VcaFailed;
    level_ = r;
    levelAtMs_ = since_.elapsed();

    const bool sanction = status.Sanction();
    // Events fire on edges only; sanction_ starts empty and counts as false, so a first report
    // with a sanction starts one. Started at 12000 ms and ended at 15500 ms, duration_s is 3.5.
    if (sanction && !sanction_.value_or(false)) {
        ++counters_.sanctions;
        sanctionSinceMs_ = levelAtMs_;
        QJsonObject details{{QStringLiteral("level_dba"), r.LevelDbA()}};
        if (r.limit)
            details.insert(QStringLiteral("limit_dba"), r.limit->dbA);
        Emit(QStringLiteral("sanction_start"), details);
    } else if (!sanction && sanction_.value_or(false)) {
        Emit(QStringLiteral("sanction_end"),
             {{QStringLiteral("duration_s"), (levelAtMs_ - sanctionSinceMs_) / 1000.0}});
    }
    sanction_ = sanction;
    const bool cover = status.CoverOpen();
    // Each opening is counted once, when the cover goes from closed or unknown to open.
    if (cover && !cover_.value_or(false)) {
        ++counters_.coverOpenings;
        Emit(QStringLiteral("cover_opened"));
    }
    cover_ = cover;

    Refresh();
    Q_EMIT LevelReported(r);
}

void LimiterWatch::Refresh() {
    // A serial number read from the limiter wins; the service's number fills in only while none is
    // known.
    if (!state_.serial && serials_.Number())
        state_.serial = serials_.Number();
    state_.thresholdDbA = limits_.threshold ? std::optional<int>(*limits_.threshold) : std::nullopt;
    state_.limit = state_.linkUp ? limits_.At(clock_.Now()) : std::nullopt;
    // Unchanged state emits nothing, so listeners see each distinct state once.
    if (state_ == published_)
        return;
    published_ = state_;
    Q_EMIT StateChanged(state_);
}

} // namespace lmt::server
