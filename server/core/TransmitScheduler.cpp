/*
 * Messages are queued into the transmit slot table, and overflow waits in a bounded deferred list.
 * A single single-shot timer drives sending one frame at a time over FrameOutput, including the
 * ACK wait and the repeats. On each Tick the policy decides what happens: Connected sends the slot
 * order_ picks, Held sends nothing, and Searching sends only logins and the display probe while
 * discarding other messages. Whenever slots are freed, TxSlotFreed is emitted, and it is connected
 * to DrainDeferred so waiting messages move into slots as room appears. Every message gets a
 * ticket, and MessageFinished reports that ticket as acknowledged or not.
 */
#include "TransmitScheduler.h"

#include "Commands.h"
#include "Frame.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScheduler, "lmt.server.scheduler")

namespace lmt::server {

namespace {
// Messages of the server itself that wait for a slot; more would mean the
// link is stuck, and further ones are dropped.
constexpr size_t kMaxDeferred = 64;

// These are the only commands that may go out while the link is being searched.
bool SearchMaySend(uint8_t command) {
    return command == Cmd::Login || command == Cmd::Login3 || command == Cmd::DisplayGetStatus;
}
// A login of either form; once one is sent, every other queued login is dropped.
bool IsLogin(uint8_t command) {
    return command == Cmd::Login || command == Cmd::Login3;
}
} // namespace

TransmitScheduler::TransmitScheduler(const EngineTiming& timing, FrameOutput& output,
                                     QObject* parent)
    : QObject(parent), timing_(timing), output_(output), reads_(timing.answerWindowMs),
      interval_(timing.searchStartMs) {
    clock_.start();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TransmitScheduler::Tick);
    // Every TxSlotFreed emission in this class thereby also drains the deferred list.
    connect(this, &TransmitScheduler::TxSlotFreed, this, &TransmitScheduler::DrainDeferred);
}

// ---------------------------------------------------------------- queue

int TransmitScheduler::FindFreeTXMessageSlot(Origin origin) {
    // The announced count excludes the slot being handed out. For example, 12 free slots announce
    // 11.
    const int slot = tx_.FindFree(origin);
    if (slot != NoSlot)
        Q_EMIT FreeSlotsAnnounced(tx_.FreeCount() - 1);
    return slot;
}

void TransmitScheduler::CommitTxSlot(int slot, LimiterMessage message, Origin origin,
                                     ClientId requester, quint64 ticket) {
    // The CRC is set on this copy of the message before it is stored.
    CalculateCRC(message);
    tx_.Fill(slot, message, origin, requester, ticket);
    // An idle link sends it at once instead of waiting for the next tick.
    if (!running_ || WaitingForAck() || policy_ != SendPolicy::Connected)
        return;
    // A longer pending wait is pulled forward. If 500 ms remain and afterAckMs is 20, the timer
    // restarts at 20; a shorter wait is left as it is.
    if (!timer_.isActive() || timer_.remainingTime() > timing_.afterAckMs)
        timer_.start(timing_.afterAckMs);
}

quint64 TransmitScheduler::QueueMessage(LimiterMessage message, Origin origin, ClientId requester,
                                        std::optional<Origin> reserve) {
    const quint64 ticket = ++nextTicket_;
    // reserve lets a message be gated by a stricter class than its origin, while the slot still
    // records the real origin.
    const Origin cls = reserve.value_or(origin);
    // A new message takes a slot directly only while nothing is deferred, so it cannot overtake
    // older deferred messages.
    if (deferred_.empty()) {
        const int slot = FindFreeTXMessageSlot(cls);
        if (slot != NoSlot) {
            CommitTxSlot(slot, message, origin, requester, ticket);
            return ticket;
        }
    }
    // A message dropped here still gets a ticket, and it is reported through MessageFinished as
    // not acknowledged.
    if (deferred_.size() >= kMaxDeferred) {
        qCWarning(lcScheduler) << "transmit queue stuck; message" << Qt::hex << message.Command()
                               << "dropped";
        Q_EMIT MessageFinished(ticket, false);
        return ticket;
    }
    deferred_.push_back({message, origin, requester, cls, ticket});
    return ticket;
}

void TransmitScheduler::DrainDeferred() {
    while (!deferred_.empty()) {
        // Draining runs in queue order and stops at the first message whose reserve finds no slot.
        // A later message with a looser reserve waits behind it, which keeps the order.
        const int slot = FindFreeTXMessageSlot(deferred_.front().reserve);
        if (slot == NoSlot)
            return;
        const Deferred d = deferred_.front();
        deferred_.pop_front();
        CommitTxSlot(slot, d.message, d.origin, d.requester, d.ticket);
    }
}

void TransmitScheduler::Free(int slot, bool acknowledged) {
    TxSlot& s = tx_[slot];
    // Freeing an unused slot does nothing, so one message never gets two MessageFinished reports.
    // Tickets start at 1, and ticket 0 reports nothing.
    if (!s.InUse)
        return;
    s.InUse = false;
    if (s.ticket)
        Q_EMIT MessageFinished(s.ticket, acknowledged);
}

// ---------------------------------------------------------------- in flight

void TransmitScheduler::Acknowledged() {
    if (!WaitingForAck())
        return;
    // The slot number and the message are copied before Free, because the slot may be refilled
    // once it is released.
    const int slot = current_;
    current_ = NoSlot;
    const LimiterMessage message = tx_[slot].message;
    Free(slot, true);
    PaceByPolicy();
    Q_EMIT FrameAcknowledged(message, tx_.FreeCount());
    ArmNext();
    Q_EMIT TxSlotFreed();
}

bool TransmitScheduler::DropInFlight() {
    if (!WaitingForAck())
        return false;
    const int slot = current_;
    current_ = NoSlot;
    Free(slot, false);
    Q_EMIT TxSlotFreed();
    return true;
}

void TransmitScheduler::DropAll() {
    for (int slot = 1; slot <= SlotCount; ++slot)
        Free(slot, false);
    Q_EMIT TxSlotFreed();
}

std::optional<ClientId> TransmitScheduler::ReadAnswered(const LimiterMessage& answer) {
    // The answer is matched against the notes made in Transmission, using the time elapsed since
    // construction.
    return reads_.Answered(answer, clock_.elapsed());
}

// ---------------------------------------------------------------- pacing

void TransmitScheduler::SetRunning(bool running) {
    running_ = running;
    // Stopping cancels any pending ACK wait or send. The slot in flight stays as it is.
    if (!running)
        timer_.stop();
}

void TransmitScheduler::PaceByPolicy() {
    // Searching paces frames at searchIntervalMs, while Connected and Held use afterAckMs.
    interval_ = policy_ == SendPolicy::Searching ? timing_.searchIntervalMs : timing_.afterAckMs;
}

void TransmitScheduler::Arm(int ms) {
    if (running_)
        timer_.start(ms);
}

void TransmitScheduler::ArmIfIdle() {
    if (!WaitingForAck() && !timer_.isActive())
        ArmNext();
}

void TransmitScheduler::Tick() {
    if (!running_ || !output_.CanSend())
        return;
    if (WaitingForAck()) {
        Transmission(); // the ACK wait ran out: the same frame again
        return;
    }
    switch (policy_) {
    case SendPolicy::Connected: {
        const int slot = order_.Next(tx_);
        if (slot != NoSlot)
            SendSlot(slot);
        return;
    }
    case SendPolicy::Held:
        return; // the queue waits for the link
    case SendPolicy::Searching:
        if (SendSearchFrame())
            return;
        // When the search has nothing to send, listeners are told through SearchIdle and the next
        // tick is still armed, so the search cycle continues.
        Q_EMIT SearchIdle();
        ArmNext();
        return;
    }
}

// While searching only the login and the display probe go out, the link's
// first, then the clients', then the server's; anything else is discarded
// when its turn comes. A login that goes out makes every other queued login
// superfluous.
bool TransmitScheduler::SendSearchFrame() {
    bool freed = false;
    // Example: a client write in slot 2 is freed as not acknowledged, then a server login in slot
    // 5 is sent and every other queued login is freed.
    for (Origin origin : {Origin::Link, Origin::Client, Origin::Server}) {
        for (int slot = 1; slot <= SlotCount; ++slot) {
            const TxSlot& s = tx_[slot];
            if (!s.InUse || s.origin != origin)
                continue;
            if (SearchMaySend(s.message.Command())) {
                SendSlot(slot);
                for (int other = 1; other <= SlotCount; ++other)
                    if (other != slot && tx_[other].InUse && IsLogin(tx_[other].message.Command()))
                        Free(other, false);
                Q_EMIT TxSlotFreed();
                return true;
            }
            // A message that is not allowed here is discarded and reported as not acknowledged.
            Free(slot, false);
            freed = true;
        }
    }
    if (freed)
        Q_EMIT TxSlotFreed();
    return false;
}

void TransmitScheduler::SendSlot(int slot) {
    current_ = slot;
    // The repeat count starts afresh for each new message. Repeats come back in through Tick when
    // the ACK wait runs out.
    transmissions_ = 0;
    Transmission();
}

void TransmitScheduler::Transmission() {
    // Example: with transmissions set to 3, the frame goes out three times. The fourth call frees
    // the slot as not acknowledged and emits GaveUp.
    if (++transmissions_ > timing_.transmissions) {
        const int slot = current_;
        current_ = NoSlot;
        const LimiterMessage message = tx_[slot].message;
        Free(slot, false);
        Q_EMIT TxSlotFreed();
        Q_EMIT GaveUp(message);
        return;
    }
    // The timer is stopped so no tick fires while this frame is being sent; the ACK wait is armed
    // again after a successful send.
    timer_.stop();
    const TxSlot& s = tx_[current_];
    const LimiterMessage message = s.message;
    // The first transmission notes the read; a repeat is the same request.
    if (transmissions_ == 1 && PendingReads::IsRead(message) &&
        reads_.Sent(message, s.requester, clock_.elapsed()))
        Q_EMIT ReadForgotten();
    if (!output_.Send(message))
        return;
    Q_EMIT FrameSent(message, transmissions_);
    // The ACK wait is armed only while the scheduler is running.
    Arm(timing_.ackWaitMs);
}

} // namespace lmt::server
