#pragma once

#include <core/EngineTiming.h>
#include <core/PendingReads.h>
#include <core/SendOrder.h>
#include <core/SlotTables.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <optional>

namespace lmt::server {

// Where the scheduler's frames go: the line, while it is open.
class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    virtual bool CanSend() const = 0;
    // Writes one frame; false when the line failed (the owner of the line
    // has then dealt with the failure).
    virtual bool Send(const LimiterMessage& message) = 0;
};

// What may go to the device now, by the state of the link: anything in the
// send order once it is up; only the login and the display probe while it
// is being looked for (anything else is discarded when its turn comes);
// nothing while it is lost (the queue waits).
enum class SendPolicy { Connected, Searching, Held };

// The transmit side of the link: the 50 slots with their priority classes,
// the messages of the server that wait for a slot, the order in which the
// slots go out, the one frame in flight with its ACK wait and three
// transmissions, and the reads whose answers are still due. It knows
// nothing of ports or of what a frame means; it writes to its FrameOutput
// and says what happened by its signals.
class TransmitScheduler : public QObject {
    Q_OBJECT
public:
    TransmitScheduler(const EngineTiming& timing, FrameOutput& output, QObject* parent = nullptr);

    // ---- queue
    // Lowest free slot the origin may take, or NoSlot. On success
    // FreeSlotsAnnounced tells how many stay free once it is filled.
    int FindFreeTXMessageSlot(Origin origin);
    // Fills a slot FindFreeTXMessageSlot gave (CRC computed here).
    void CommitTxSlot(int slot, LimiterMessage message, Origin origin, ClientId requester,
                      quint64 ticket = 0);
    // Queues a message of the server itself; when no slot may be taken it
    // waits (without blocking) until one frees. reserve is the class whose
    // reserve applies when it differs from origin. The ticket comes back in
    // MessageFinished.
    quint64 QueueMessage(LimiterMessage message, Origin origin, ClientId requester = 0,
                         std::optional<Origin> reserve = std::nullopt);
    int FreeCount() const { return tx_.FreeCount(); }
    const TxSlotTable& Slots() const { return tx_; }

    // ---- the frame in flight
    bool WaitingForAck() const { return current_ != NoSlot; }
    const LimiterMessage& InFlight() const { return tx_[current_].message; }
    // The device acknowledged the frame in flight: its slot is freed and the
    // next one is due.
    void Acknowledged();
    // The frame in flight is dropped without further transmissions; false
    // when none was.
    bool DropInFlight();
    // Every queued message is dropped (the link was lost).
    void DropAll();

    // ---- reads whose answers are due
    // The requester of the oldest outstanding read this answer belongs to.
    std::optional<ClientId> ReadAnswered(const LimiterMessage& answer);
    void ForgetReads() { reads_.Clear(); }
    size_t OutstandingReads() const { return reads_.Size(); }

    // ---- pacing
    void SetPolicy(SendPolicy policy) { policy_ = policy; }
    SendPolicy Policy() const { return policy_; }
    // Stopped, the scheduler sends nothing and arms nothing (the line is
    // closed, probed or in an upload's hands).
    void SetRunning(bool running);
    bool Running() const { return running_; }
    // The interval of the search's first round.
    void RestartSearchPace() { interval_ = timing_.searchStartMs; }
    // The interval after a reply: 1000 ms while searching, at once otherwise.
    void PaceByPolicy();
    // The next tick after the current interval (1000 ms while searching
    // after a reply, at once while connected).
    void ArmNext() { Arm(interval_); }
    // A tick after the connected pace (a line that came back).
    void ArmSoon() { Arm(timing_.afterAckMs); }
    // Arms the next tick unless one is already due or a frame waits for
    // its ACK.
    void ArmIfIdle();
    void Halt() { timer_.stop(); }
    bool Armed() const { return timer_.isActive(); }

Q_SIGNALS:
    // A slot was taken; free is how many stay free (the clients hear it).
    void FreeSlotsAnnounced(int free);
    // The device acknowledged a frame; free slots as now.
    void FrameAcknowledged(const lmt::LimiterMessage& message, int free);
    // A transmit slot became free: waiting clients and messages try again.
    void TxSlotFreed();
    // A queued message left the table: acknowledged, or given up / dropped.
    void MessageFinished(quint64 ticket, bool acknowledged);
    // A frame went out (transmission 1..3).
    void FrameSent(const lmt::LimiterMessage& message, int transmission);
    // A frame was not acknowledged after its last transmission and is gone.
    void GaveUp(const lmt::LimiterMessage& message);
    // More reads were in flight than can be matched: the oldest is forgotten.
    void ReadForgotten();
    // Searching, and nothing the search may send is queued.
    void SearchIdle();

private:
    void Tick();
    void SendSlot(int slot);
    void Transmission();
    void Arm(int ms);
    void Free(int slot, bool acknowledged);
    void DrainDeferred();
    bool SendSearchFrame();

    EngineTiming timing_;
    FrameOutput& output_;
    TxSlotTable tx_;
    SendOrder order_;
    PendingReads reads_;
    QElapsedTimer clock_; // time base of reads_
    QTimer timer_;
    SendPolicy policy_ = SendPolicy::Searching;
    bool running_ = false;
    int interval_ = 10;
    int current_ = NoSlot; // the slot waiting for its ACK
    int transmissions_ = 0;
    quint64 nextTicket_ = 0;

    struct Deferred {
        LimiterMessage message;
        Origin origin;
        ClientId requester;
        Origin reserve;
        quint64 ticket;
    };
    std::deque<Deferred> deferred_;
};

} // namespace lmt::server
