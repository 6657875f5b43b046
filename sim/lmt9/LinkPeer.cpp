/*
 * Incoming bytes go through FrameReader, and Handle answers each event it yields: good frames are
 * ACKed (or held) and emitted as Received, bad CRCs are NACKed, and other faults go unanswered.
 * Outgoing frames wait in queue_. Transmit writes the front one with the ACK timer armed, and an
 * ACK moves on to the next. A NACK or a timeout writes it again until timing_.transmissions writes
 * have been made. FaultInjector may drop or spoil frames in both directions.
 */
#include "LinkPeer.h"

#include <QLoggingCategory>

namespace lmt::sim {

Q_LOGGING_CATEGORY(lcLink, "lmt.sim.link", QtInfoMsg)

LinkPeer::LinkPeer(FaultInjector& faults, QObject* parent)
    : QObject(parent), faults_(faults), reader_([] { return true; }) {
    gapTimer_.setSingleShot(true);
    ackTimer_.setSingleShot(true);
    connect(&gapTimer_, &QTimer::timeout, this, [this] {
        std::vector<FrameEvent> events;
        reader_.GapElapsed(events);
        for (const FrameEvent& e : events)
            Handle(e);
    });
    connect(&ackTimer_, &QTimer::timeout, this, &LinkPeer::AckTimeout);
}

void LinkPeer::Feed(const QByteArray& bytes) {
    std::vector<FrameEvent> events;
    reader_.Feed(bytes, events);
    for (const FrameEvent& e : events)
        Handle(e);
    // The timer restarts on every feed while a frame is half read, so it measures the silence
    // since the last byte; GapElapsed then reports the stalled frame.
    if (reader_.InFrame())
        gapTimer_.start(timing_.gapMs);
    else
        gapTimer_.stop();
}

void LinkPeer::Handle(const FrameEvent& event) {
    switch (event.kind) {
    case FrameEvent::Kind::Ack:
        ++stats_.acksIn;
        if (!queue_.empty()) {
            qCDebug(lcLink) << "ACK";
            Finished();
        }
        return;
    case FrameEvent::Kind::Nack:
        ++stats_.nacksIn;
        if (!queue_.empty()) {
            qCDebug(lcLink) << "NACK: sending again";
            // A NACK counts as a failed try, the same as a timeout, so repeated NACKs also end in
            // giving up.
            ackTimer_.stop();
            AckTimeout();
        }
        return;
    case FrameEvent::Kind::BadCrc:
        ++stats_.badCrcIn;
        qCDebug(lcLink) << "bad CRC:" << event.trace;
        emit Output(QByteArray(1, char(NACK)));
        return;
    case FrameEvent::Kind::Frame:
        break;
    default:
        ++stats_.faultsIn;
        qCDebug(lcLink).noquote() << event.Text();
        return;
    }
    // Faults act on a frame already read as good. A dropped one gets no answer, so the sender
    // times out; a spoilt one is counted and NACKed as if its CRC were wrong.
    if (faults_.Drop()) {
        ++stats_.dropped;
        qCDebug(lcLink) << "dropping a received frame";
        return;
    }
    if (faults_.Corrupt()) {
        ++stats_.corrupted;
        ++stats_.badCrcIn;
        emit Output(QByteArray(1, char(NACK)));
        return;
    }
    if (faults_.TakeNack()) {
        emit Output(QByteArray(1, char(NACK)));
        return;
    }
    ++stats_.framesIn;
    if (!holdAcks_)
        Ack();
    emit Received(event.message);
}

void LinkPeer::Ack() {
    emit Output(QByteArray(1, char(ACK)));
}

bool LinkPeer::Send(const LimiterMessage& message) {
    if (int(queue_.size()) >= MaxQueuedFrames) {
        qCWarning(lcLink) << "send queue full; frame dropped";
        return false;
    }
    queue_.push_back(message);
    if (queue_.size() == 1) {
        tries_ = 0;
        Transmit();
    }
    return true;
}

void LinkPeer::Transmit() {
    ++tries_;
    ++stats_.transmissions;
    if (tries_ > 1)
        ++stats_.resends;
    // The timer is armed before the faults are applied, so a dropped frame is sent again when the
    // wait runs out.
    ackTimer_.start(timing_.ackWaitMs);
    const LimiterMessage& message = queue_.front();
    if (faults_.Drop()) {
        ++stats_.dropped;
        return;
    }
    if (faults_.Corrupt() && message.Length > 0) {
        // One payload byte changed, the CRC kept: the peer sees a wrong CRC.
        LimiterMessage spoilt = message;
        spoilt.Data[size_t(1 + faults_.Pick(message.Length))] ^= 0x01;
        ++stats_.corrupted;
        emit Output(EncodeFrame(spoilt));
        return;
    }
    emit Output(EncodeFrame(message));
}

void LinkPeer::AckTimeout() {
    if (queue_.empty())
        return;
    // With transmissions at 3, the first write makes tries_ 1 and two timeouts raise it to 3; the
    // third timeout then gives up.
    if (tries_ >= timing_.transmissions) {
        ++stats_.givenUp;
        qCDebug(lcLink) << "no ACK after" << tries_ << "transmissions; frame given up";
        Finished();
        return;
    }
    Transmit();
}

void LinkPeer::Finished() {
    ackTimer_.stop();
    if (!queue_.empty())
        queue_.pop_front();
    tries_ = 0;
    if (!queue_.empty())
        Transmit();
}

void LinkPeer::Reset() {
    gapTimer_.stop();
    ackTimer_.stop();
    queue_.clear();
    tries_ = 0;
    reader_.Reset();
}

} // namespace lmt::sim
