#pragma once

#include "FrameLineCodec.h" // FrameToLine, the TCP line form of a frame
#include "LimiterMessage.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace lmt {

// The bytes of one frame as they go on the wire: SOF, Length, stuffed payload,
// stuffed CRC (high byte first), EOT. The CRC in the record must be computed.
QByteArray EncodeFrame(const LimiterMessage& message);

// What the frame reader found in the byte stream.
struct FrameEvent {
    enum class Kind {
        Ack,                 // a lone F9 outside a frame
        Nack,                // a lone FA outside a frame
        Frame,               // a complete frame with a correct CRC: answer ACK
        BadCrc,              // a complete frame with a wrong CRC: answer NACK
        RxBuffersFull,       // SOF seen but the owner had no free receive record
        InterruptedDataflow, // the stream stopped (or a new SOF came) inside a frame
        DataTooLong,         // length byte 0 or above 16
        MissingEot,          // the last byte of the frame was not EOT
    };
    Kind kind = Kind::Frame;
    LimiterMessage message; // valid for Frame and BadCrc
    QString trace;          // "RX: $FD ..." as read from the wire

    // True for the reports that light the receive-fault indicator.
    bool IsFault() const;
    // The report text: the failure word followed by the trace, or the trace
    // alone for Frame and BadCrc; empty for Ack and Nack.
    QString Text() const;
};

// Receive side of the link, fed with bytes as they arrive (no blocking reads).
// The owner tells it when the inter-byte gap (100 ms) has passed without a
// byte; a frame in progress is then reported as interrupted. The owner answers
// ACK/NACK itself on Frame/BadCrc events.
class FrameReader {
public:
    // Asked once per SOF: may the reader take a receive record? When it
    // answers false the reader reports RxBuffersFull and discards the rest of
    // that frame byte by byte, as outside a frame.
    using SlotCheck = std::function<bool()>;

    explicit FrameReader(SlotCheck hasFreeSlot = {});

    // Consumes the bytes; appends one event per outcome to out.
    void Feed(const uint8_t* bytes, int count, std::vector<FrameEvent>& out);
    void Feed(const QByteArray& bytes, std::vector<FrameEvent>& out) {
        Feed(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()), out);
    }

    // The inter-byte gap passed with no byte: a frame in progress is reported
    // as InterruptedDataflow. Does nothing between frames.
    void GapElapsed(std::vector<FrameEvent>& out);

    // True while a frame has begun and is not finished: the owner then arms its
    // gap timer.
    bool InFrame() const { return state_ != State::Idle; }

    void Reset();

private:
    enum class State { Idle, Length, Body, Escaped, Eot };
    void Start();
    void Finish(FrameEvent::Kind kind, std::vector<FrameEvent>& out);
    void AppendTrace(uint8_t byte);
    void TakeBodyByte(uint8_t value);

    SlotCheck hasFreeSlot_;
    State state_ = State::Idle;
    LimiterMessage message_;
    int remaining_ = 0; // body bytes (unstuffed) still due: payload + 2 CRC
    int taken_ = 0;     // body bytes taken so far
    QString trace_;
};

} // namespace lmt
