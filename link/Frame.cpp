/*
 * Turns limiter messages into stuffed wire bytes, and reads the incoming byte stream back into
 * events. EncodeFrame writes SOF, the length, the payload and the CRC, and replaces each byte
 * F8-FF by ESC and its low nibble. FrameReader is a state machine fed byte by byte. It waits in
 * Idle for ACK, NACK or SOF, then passes through Length, Body (with Escaped for the byte after
 * ESC) and Eot. Finish then emits one event carrying the accumulated hex trace and returns the
 * reader to Idle.
 */
#include "Frame.h"

#include "FrameLineCodec.h"

#include <algorithm>

namespace lmt {

namespace {
// Example: 0xFC goes out as F8 0C and 0x42 goes out as itself. The reader restores 0xFC by ORing
// F0 onto 0C.
void PutStuffed(QByteArray& out, uint8_t b) {
    if (b >= ESC) {
        out.append(char(ESC));
        out.append(char(b & 0x0F));
    } else {
        out.append(char(b));
    }
}
} // namespace

QByteArray EncodeFrame(const LimiterMessage& message) {
    QByteArray out;
    out.reserve(MaxWireFrame);
    // Only Data[1..17] exist in the record, so n is capped there, while the length byte itself is
    // sent unchanged.
    const int n = std::min<int>(message.Length, 17);
    out.append(char(SOF));
    out.append(char(message.Length));
    for (int i = 1; i <= n; ++i)
        PutStuffed(out, message.Data[size_t(i)]);
    PutStuffed(out, uint8_t(message.CRC >> 8));
    PutStuffed(out, uint8_t(message.CRC & 0xFF));
    out.append(char(EOT));
    return out;
}

bool FrameEvent::IsFault() const {
    switch (kind) {
    case Kind::RxBuffersFull:
    case Kind::InterruptedDataflow:
    case Kind::DataTooLong:
    case Kind::MissingEot:
        return true;
    default:
        return false;
    }
}

QString FrameEvent::Text() const {
    switch (kind) {
    case Kind::Ack:
    case Kind::Nack:
        return {};
    case Kind::Frame:
    case Kind::BadCrc:
        return trace;
    case Kind::RxBuffersFull:
        return QStringLiteral("RXBuffers full: ");
    case Kind::InterruptedDataflow:
        return QStringLiteral("Interrupted dataflow: ") + trace;
    case Kind::DataTooLong:
        return QStringLiteral("Data too long: ") + trace;
    case Kind::MissingEot:
        return QStringLiteral("Missing EOT: ") + trace;
    }
    // Reached only for a kind value outside the listed ones.
    return {};
}

FrameReader::FrameReader(SlotCheck hasFreeSlot) : hasFreeSlot_(std::move(hasFreeSlot)) {}

// Leaves message_ untouched; Start clears it when the next frame begins.
void FrameReader::Reset() {
    state_ = State::Idle;
    trace_.clear();
}

void FrameReader::Start() {
    message_ = LimiterMessage{};
    remaining_ = 0;
    taken_ = 0;
    // The SOF itself never passes through AppendTrace, so the trace is begun with it here.
    trace_ = QStringLiteral("RX: $FD ");
    state_ = State::Length;
}

void FrameReader::AppendTrace(uint8_t byte) {
    trace_ += HexToString(byte);
}

void FrameReader::Finish(FrameEvent::Kind kind, std::vector<FrameEvent>& out) {
    FrameEvent ev;
    ev.kind = kind;
    ev.trace = trace_;
    if (kind == FrameEvent::Kind::Frame || kind == FrameEvent::Kind::BadCrc)
        ev.message = message_;
    out.push_back(std::move(ev));
    // Reset comes after the trace is copied into the event, because it clears trace_.
    Reset();
}

// One unstuffed body byte: payload first, then the CRC high and low bytes.
void FrameReader::TakeBodyByte(uint8_t value) {
    // Example: Length 2 sets remaining_ to 4. taken_ 1 and 2 fill Data[1..2], 3 is the CRC high
    // byte and 4 the low byte. After that remaining_ is 0 and EOT is due.
    ++taken_;
    if (taken_ <= message_.Length)
        message_.Data[size_t(taken_)] = value;
    else if (taken_ == message_.Length + 1)
        message_.CRC = uint16_t(value << 8);
    else
        message_.CRC = uint16_t(message_.CRC | value);
    --remaining_;
    state_ = remaining_ > 0 ? State::Body : State::Eot;
}

void FrameReader::Feed(const uint8_t* bytes, int count, std::vector<FrameEvent>& out) {
    for (int i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        // SOF never occurs inside a frame: a new one means the frame in
        // progress lost its tail. Report it and start over, so a truncated
        // frame never swallows the next one.
        if (b == SOF && state_ != State::Idle)
            Finish(FrameEvent::Kind::InterruptedDataflow, out);

        // After that Finish the state is Idle, so the same SOF falls into the Idle case and opens
        // the new frame.
        switch (state_) {
        case State::Idle:
            if (b == ACK) {
                out.push_back({FrameEvent::Kind::Ack, {}, {}});
            } else if (b == NACK) {
                out.push_back({FrameEvent::Kind::Nack, {}, {}});
            } else if (b == SOF) {
                // With no check given, every SOF starts a frame. On refusal the state stays Idle,
                // so the frame's remaining bytes go through the Idle case.
                if (hasFreeSlot_ && !hasFreeSlot_()) {
                    // The rest of this frame is discarded byte by byte below.
                    out.push_back({FrameEvent::Kind::RxBuffersFull, {}, {}});
                } else {
                    Start();
                }
            }
            break;
        case State::Length:
            AppendTrace(b);
            // Rejecting 0 and anything above 16 keeps every payload index within Data.
            if (b == 0 || b > MaxPayload) {
                Finish(FrameEvent::Kind::DataTooLong, out);
            } else {
                message_.Length = b;
                remaining_ = b + 2;
                state_ = State::Body;
            }
            break;
        case State::Body:
            AppendTrace(b);
            if (b == ESC)
                state_ = State::Escaped;
            else
                TakeBodyByte(b);
            break;
        case State::Escaped: {
            // The trace shows the ESC token followed by the restored value, not the raw byte that
            // came after ESC.
            const uint8_t value = uint8_t(b | 0xF0);
            AppendTrace(value);
            TakeBodyByte(value);
            break;
        }
        case State::Eot:
            AppendTrace(b);
            if (b != EOT)
                Finish(FrameEvent::Kind::MissingEot, out);
            else
                Finish(CheckCRC(message_) ? FrameEvent::Kind::Frame : FrameEvent::Kind::BadCrc,
                       out);
            break;
        }
    }
}

void FrameReader::GapElapsed(std::vector<FrameEvent>& out) {
    if (state_ != State::Idle)
        Finish(FrameEvent::Kind::InterruptedDataflow, out);
}

} // namespace lmt
