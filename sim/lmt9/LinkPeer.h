#pragma once

#include "Frame.h"
#include <lmt9/DeviceValues.h>
#include <lmt9/FaultInjector.h>

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>

namespace lmt::sim {

// The device's side of the serial link: takes in frames as bytes arrive,
// answers each with ACK or NACK, hands good ones on, and sends its own frames
// one at a time, again when no ACK comes. Knows nothing of commands.
class LinkPeer : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int ackWaitMs = AckWaitMs;
        int transmissions = Transmissions;
        int gapMs = InterByteGapMs;
    };
    struct Stats {
        int framesIn = 0; // good frames taken in (ACKed)
        int badCrcIn = 0; // NACKed for a wrong CRC
        int faultsIn = 0; // broken frames (no answer)
        int acksIn = 0;
        int nacksIn = 0;
        int transmissions = 0; // frames written, resends included
        int resends = 0;
        int givenUp = 0;
        int dropped = 0;   // frames lost by --drop (either way)
        int corrupted = 0; // frames spoilt by --corrupt (either way)
    };

    explicit LinkPeer(FaultInjector& faults, QObject* parent = nullptr);

    void SetTiming(const Timing& timing) { timing_ = timing; }
    // A device that handles one command at a time reads the next frame off
    // its input only when it is done with the one before, and ACKs it then:
    // with this set a good frame is handed on without its ACK, which the
    // owner sends with Ack() when it takes the frame up.
    void SetHoldAcks(bool hold) { holdAcks_ = hold; }
    void Ack();
    void Feed(const QByteArray& bytes);
    // Queues a frame (its CRC must be computed). False when the queue is full.
    bool Send(const LimiterMessage& message);
    // Forgets everything in flight: the frame being read, the queue, the timers.
    void Reset();

    bool Busy() const { return !queue_.empty(); }
    const Stats& Statistics() const { return stats_; }

signals:
    void Output(const QByteArray& bytes);
    void Received(const lmt::LimiterMessage& message);

private:
    void Handle(const FrameEvent& event);
    void Transmit();
    void AckTimeout();
    void Finished();

    FaultInjector& faults_;
    Timing timing_;
    FrameReader reader_;
    QTimer gapTimer_;
    QTimer ackTimer_;
    std::deque<LimiterMessage> queue_;
    int tries_ = 0; // transmissions of queue_.front() so far
    bool holdAcks_ = false;
    Stats stats_;
};

} // namespace lmt::sim
