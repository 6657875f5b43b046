/*
 * Drives one serial line for one operation at a time: whole writes, paced character-by-character
 * sends, replies read through a ReplyParser, and raw reads. Bytes from ReadyRead collect in
 * input_, capped at 4096. While a reply is awaited, Pump feeds them to the parser one at a time.
 * When input_ runs dry it arms the character window, so the parser can be told that nothing
 * arrived. Each finishing signal goes through Later, which queues it and drops it if Cancel has
 * bumped generation_ in between. Open and Close both call Cancel first.
 */
#include <core/CommandLink.h>

#include <SerialLine.h>

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcLink67, "lmt.config.link", QtWarningMsg)

namespace lmt::config {

namespace {
// A serial driver's input buffer is about this big; a flood beyond it is dropped.
constexpr qsizetype MaxPendingInput = 4096;
} // namespace

CommandLink::CommandLink(SerialLine& line, QObject* parent) : QObject(parent), line_(line) {
    // Each timer marks one deadline and is restarted explicitly when needed, so none fires twice
    // for one start.
    replyTimer_.setSingleShot(true);
    charTimer_.setSingleShot(true);
    sendTimer_.setSingleShot(true);
    rawTimer_.setSingleShot(true);
    // The pacing timer wakes once per character, so it asks Qt for precise rather than coarse
    // timing.
    sendTimer_.setTimerType(Qt::PreciseTimer);
    connect(&line_, &SerialLine::ReadyRead, this, &CommandLink::OnReadyRead);
    connect(&line_, &SerialLine::Failed, this, &CommandLink::OnLineFailed);
    // The time-out only raises a flag. Deliver ends the reply as failed when the parser next
    // reports BetweenFrames, so a reply already under way is read to its end.
    connect(&replyTimer_, &QTimer::timeout, this, [this] { timedOut_ = true; });
    connect(&charTimer_, &QTimer::timeout, this, &CommandLink::OnCharWindow);
    connect(&sendTimer_, &QTimer::timeout, this, &CommandLink::SendDue);
    connect(&rawTimer_, &QTimer::timeout, this, &CommandLink::FinishRaw);
}

CommandLink::~CommandLink() = default;

bool CommandLink::Open(const QString& name) {
    Cancel();
    // Bytes left from an earlier port or operation must not reach the first reply on this one.
    input_.clear();
    const bool ok = line_.Open(name, LineBaud);
    qCDebug(lcLink67) << "open" << name << ok;
    return ok;
}

void CommandLink::Close() {
    Cancel();
    line_.Close();
    input_.clear();
}

void CommandLink::Cancel() {
    // Any emission queued by Later before this point carries the old generation and is dropped
    // when it runs.
    ++generation_;
    awaiting_ = false;
    parser_.reset();
    replyTimer_.stop();
    charTimer_.stop();
    sendTimer_.stop();
    sendPhase_ = SendPhase::Idle;
    rawTimer_.stop();
    rawCount_ = 0;
}

void CommandLink::Later(std::function<void()> emitter) {
    QMetaObject::invokeMethod(
        this,
        [this, generation = generation_, emitter = std::move(emitter)] {
            // The generation is captured when the emission is queued and compared when it runs.
            if (generation == generation_)
                emitter();
        },
        Qt::QueuedConnection);
}

bool CommandLink::Write(const QByteArray& command) {
    Q_EMIT TxBlink(70);
    qCDebug(lcLink67) << "write" << command;
    // A short write counts as a failure.
    return line_.Write(command) == command.size();
}

void CommandLink::SendPaced(const QByteArray& command) {
    sending_ = command;
    sent_ = 0;
    sendPhase_ = SendPhase::Sending;
    // Characters are scheduled from this one start instant, not from each timer wake, so a late
    // wake sends the overdue characters at once instead of drifting.
    sendClock_.start();
    SendDue();
}

void CommandLink::SendDue() {
    if (sendPhase_ == SendPhase::Draining) { // the last character has left the line
        sendPhase_ = SendPhase::Idle;
        Later([this] { Q_EMIT SendFinished(true); });
        return;
    }
    if (sendPhase_ != SendPhase::Sending)
        return;
    const qint64 size = sending_.size();
    const bool paced = timing_.PacingBaud > 0;
    // At 300 baud this gives 10e9 / 300, about 33.3 ms per character.
    const double charNs = paced ? 10.0e9 / timing_.PacingBaud : 0.0; // 8N1: ten bits
    const qint64 elapsed = paced ? sendClock_.nsecsElapsed() : 0;
    // A character goes when the one before it has left the line.
    const qint64 due = paced ? std::min<qint64>(size, qint64(double(elapsed) / charNs) + 1) : size;
    while (sent_ < due) {
        Q_EMIT TxBlink(10);
        // On a failed write the send stops and reports false. The characters not yet sent stay
        // unsent.
        if (line_.Write(sending_.mid(sent_, 1)) != 1) {
            sendPhase_ = SendPhase::Idle;
            Later([this] { Q_EMIT SendFinished(false); });
            return;
        }
        ++sent_;
        Q_EMIT CharacterSent();
        if (sendPhase_ != SendPhase::Sending) // cancelled by a listener
            return;
    }
    if (paced) {
        // Wake when the next character is due, or, after the last, when it has left.
        const double nextNs = double(sent_) * charNs;
        if (sent_ == size)
            sendPhase_ = SendPhase::Draining;
        // Example: 3 characters sent at 70 ms, so the next is due at 100 ms and the timer waits 30
        // ms. ceil keeps it from waking early; max keeps a late schedule at zero.
        sendTimer_.start(int(std::max(0.0, std::ceil((nextNs - double(elapsed)) / 1e6))));
        return;
    }
    sendPhase_ = SendPhase::Idle;
    Later([this] { Q_EMIT SendFinished(true); });
}

void CommandLink::AwaitReply(ReplyKind kind, ReplyTargets targets, int timeoutMs) {
    // Any Blink the caller set is replaced so that every received character shows as RxBlink.
    targets.Blink = [this] { Q_EMIT RxBlink(); };
    parser_ = std::make_unique<ReplyParser>(kind, std::move(targets));
    awaiting_ = true;
    timedOut_ = false;
    replyTimer_.start(timeoutMs);
    // Characters that arrived before the wait began are delivered at once.
    Pump();
}

void CommandLink::Pump() {
    while (awaiting_) {
        if (input_.isEmpty()) {
            // The window is started only when none is running, so repeated empty calls do not
            // stretch it.
            if (!charTimer_.isActive())
                charTimer_.start(timing_.CharWindowMs);
            return;
        }
        charTimer_.stop();
        const char c = input_.at(0);
        input_.remove(0, 1);
        // Deliver may end the reply. The loop then stops, and the remaining bytes stay in input_
        // for the next read.
        Deliver(c);
    }
}

void CommandLink::OnCharWindow() {
    if (!awaiting_)
        return;
    // nullopt tells the parser that this character's window passed with nothing.
    Deliver(std::nullopt);
    Pump();
}

void CommandLink::Deliver(std::optional<char> c) {
    const ReplyParser::Outcome outcome = parser_->Step(c);
    if (outcome == ReplyParser::Outcome::Accepted)
        FinishReply(true);
    else if (outcome == ReplyParser::Outcome::BetweenFrames && timedOut_)
        FinishReply(false);
}

void CommandLink::FinishReply(bool ok) {
    // Clearing awaiting_ at once keeps later bytes in input_. The parser lives until the queued
    // emission runs, or until a Cancel in between resets it.
    awaiting_ = false;
    replyTimer_.stop();
    charTimer_.stop();
    qCDebug(lcLink67) << "reply" << (ok ? "accepted" : "failed");
    Later([this, ok] {
        parser_.reset();
        Q_EMIT ReplyFinished(ok);
    });
}

void CommandLink::ReadRaw(int count, int windowMs) {
    rawCount_ = count;
    rawTimer_.start(windowMs);
    // Enough may already be buffered, and then the read ends without waiting for the window.
    if (input_.size() >= rawCount_)
        FinishRaw();
}

void CommandLink::FinishRaw() {
    // rawCount_ is zero when no raw read is pending, so a late window or a line failure after the
    // read has ended does nothing.
    if (rawCount_ <= 0)
        return;
    rawTimer_.stop();
    // When the window expires this can be shorter than asked for, or empty.
    const QByteArray got = input_.left(rawCount_);
    input_.remove(0, got.size());
    rawCount_ = 0;
    Later([this, got] { Q_EMIT RawRead(got); });
}

void CommandLink::OnReadyRead() {
    const QByteArray bytes = line_.ReadAll();
    const qsizetype room = MaxPendingInput - input_.size();
    // Example: with 4000 bytes pending and 200 arriving, only 96 are kept; the rest are dropped.
    input_ += bytes.left(std::max<qsizetype>(0, room));
    if (awaiting_)
        Pump();
    else if (rawCount_ > 0 && input_.size() >= rawCount_)
        FinishRaw();
}

void CommandLink::OnLineFailed() {
    qCInfo(lcLink67) << "line failed";
    // Each pending operation ends with a failure report, except the raw read, which reports
    // whatever had arrived.
    if (awaiting_)
        FinishReply(false);
    if (sendPhase_ != SendPhase::Idle) {
        sendPhase_ = SendPhase::Idle;
        sendTimer_.stop();
        Later([this] { Q_EMIT SendFinished(false); });
    }
    if (rawCount_ > 0)
        FinishRaw();
}

} // namespace lmt::config
