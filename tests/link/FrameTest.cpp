/*
 * Checks the limiter's binary framing both ways. EncodeFrame wraps a message's payload and CRC
 * between SOF (FD) plus a length byte and EOT (FF), escaping bytes of F8 and above. FrameReader
 * turns a byte stream back into events and keeps its state across Feed calls, so a frame may
 * arrive in pieces. GapElapsed ends a frame that is left open. Each event carries its kind, any
 * decoded message and the text shown on the monitor.
 */
#include "Frame.h"

#include <gtest/gtest.h>

#include <random>

using namespace lmt;

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The payload goes into Data from index 1 on, and CalculateCRC fills in CRC, so each message is
// valid by construction.
LimiterMessage Message(const QByteArray& payload) {
    LimiterMessage m;
    m.Length = uint8_t(payload.size());
    for (int i = 0; i < payload.size(); ++i)
        m.Data[size_t(i + 1)] = uint8_t(payload[i]);
    CalculateCRC(m);
    return m;
}

// Uses a fresh reader per call, so no state carries over between cases; gapAtEnd stands for the
// line going quiet after the last byte.
std::vector<FrameEvent> Read(const QByteArray& wire, bool gapAtEnd = false) {
    FrameReader reader;
    std::vector<FrameEvent> events;
    reader.Feed(wire, events);
    if (gapAtEnd)
        reader.GapElapsed(events);
    return events;
}

} // namespace

TEST(Crc, CheckValueOfXmodem) {
    const QByteArray text("123456789");
    // 0x31C3 is the standard CRC-16/XMODEM check value over "123456789".
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(text.constData()), int(text.size())), 0x31C3);
}

struct WireCase {
    QByteArray payload;
    uint16_t crc;
    QByteArray wire;
};

TEST(Frame, GoldenWireBytes) {
    // The CRC is sent high byte first. As these cases show, an escaped byte becomes F8 followed by
    // the byte minus F0: payload F8 is sent as F8 08, and CRC 82FB ends in FB, which is sent as F8
    // 0B.
    const WireCase cases[] = {
        {Bytes({0x8A}), 0x03F3, Bytes({0xFD, 0x01, 0x8A, 0x03, 0xF3, 0xFF})},
        {Bytes({0x8B}), 0x13D2, Bytes({0xFD, 0x01, 0x8B, 0x13, 0xD2, 0xFF})},
        {Bytes({0x94}), 0xF00C, Bytes({0xFD, 0x01, 0x94, 0xF0, 0x0C, 0xFF})},
        {Bytes({0x87, 0x01, 0x01, 0x00, 0x03, 0xF8}), 0x5AE5,
         Bytes({0xFD, 0x06, 0x87, 0x01, 0x01, 0x00, 0x03, 0xF8, 0x08, 0x5A, 0xE5, 0xFF})},
        {Bytes({0x88, 0x03, 0x01, 0x23, 0xE7}), 0x116C,
         Bytes({0xFD, 0x05, 0x88, 0x03, 0x01, 0x23, 0xE7, 0x11, 0x6C, 0xFF})},
        {Bytes({0x82}), 0x82FB, Bytes({0xFD, 0x01, 0x82, 0x82, 0xF8, 0x0B, 0xFF})},
        {Bytes({0x87, 0x01}), 0xFC4E, Bytes({0xFD, 0x02, 0x87, 0x01, 0xF8, 0x0C, 0x4E, 0xFF})},
    };
    for (const WireCase& c : cases) {
        const LimiterMessage m = Message(c.payload);
        EXPECT_EQ(m.CRC, c.crc) << c.payload.toHex().constData();
        EXPECT_EQ(EncodeFrame(m), c.wire) << c.payload.toHex().constData();
        const auto events = Read(c.wire);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, FrameEvent::Kind::Frame);
        EXPECT_EQ(events[0].message, m);
    }
}

TEST(Frame, TraceShowsEscapesAndUnstuffedValue) {
    const auto events =
        Read(Bytes({0xFD, 0x06, 0x87, 0x01, 0x01, 0x00, 0x03, 0xF8, 0x08, 0x5A, 0xE5, 0xFF}));
    ASSERT_EQ(events.size(), 1u);
    // The trace lists the escape byte and then the unstuffed value, so the escaped F8 appears as
    // "$F8 $F8", while Data holds a single F8.
    EXPECT_EQ(events[0].Text(),
              QStringLiteral("RX: $FD $06 $87 $01 $01 $00 $03 $F8 $F8 $5A $E5 $FF "));
    EXPECT_EQ(events[0].message.Data[6], 0xF8);
}

// Every length with a byte >= F8 in every payload position, fed whole and
// byte by byte; plus payloads whose CRC bytes themselves need escaping.
TEST(Frame, RoundTripEveryLengthAndEscapePosition) {
    std::vector<LimiterMessage> messages;
    // Each length from 1 to MaxPayload gets each value F8 to FF in each position, with the
    // remaining bytes filled with 0x41.
    for (int length = 1; length <= MaxPayload; ++length) {
        for (int pos = 0; pos < length; ++pos) {
            for (int high = 0xF8; high <= 0xFF; ++high) {
                QByteArray payload(length, char(0x41));
                payload[pos] = char(high);
                messages.push_back(Message(payload));
            }
        }
    }
    int highCrcBytes = 0;
    // Counts up through the two bytes that follow 0x87 until it has 200 messages whose CRC has at
    // least one byte of F8 or above.
    for (int v = 0; v < 65536 && highCrcBytes < 200; ++v) {
        LimiterMessage m = Message(Bytes({0x87, v >> 8, v & 0xFF}));
        if ((m.CRC >> 8) >= 0xF8 || (m.CRC & 0xFF) >= 0xF8) {
            messages.push_back(m);
            ++highCrcBytes;
        }
    }
    for (const LimiterMessage& m : messages) {
        const QByteArray wire = EncodeFrame(m);
        // No control byte but SOF/EOT at the ends, and F8 only as ESC.
        for (int i = 1; i < wire.size() - 1; ++i)
            ASSERT_LT(uint8_t(wire[i]), 0xF9) << wire.toHex().constData();
        FrameReader reader;
        std::vector<FrameEvent> events;
        for (char c : wire)
            reader.Feed(reinterpret_cast<const uint8_t*>(&c), 1, events);
        ASSERT_EQ(events.size(), 1u) << wire.toHex().constData();
        EXPECT_EQ(events[0].kind, FrameEvent::Kind::Frame);
        EXPECT_EQ(events[0].message, m);
        // After the EOT the reader must be idle again.
        EXPECT_FALSE(reader.InFrame());
    }
}

struct FailureCase {
    const char* name;
    QByteArray input;
    bool gap;
    std::vector<FrameEvent::Kind> kinds;
    QString lastText;
};

TEST(Frame, FailuresAndTheirReports) {
    using K = FrameEvent::Kind;
    // The length must be 1 to 16, and a right CRC followed by a byte other than EOT gives
    // MissingEot. A BadCrc text has no prefix, while the faults carry one. A new SOF inside a
    // frame reports the cut-off frame and starts over. Outside a frame, the bytes below F8 and the
    // FF seen here are dropped, while F9 and FA report ACK and NACK.
    const FailureCase cases[] = {
        {"length zero",
         Bytes({0xFD, 0x00}),
         false,
         {K::DataTooLong},
         "Data too long: RX: $FD $00 "},
        {"length 17", Bytes({0xFD, 0x11}), false, {K::DataTooLong}, "Data too long: RX: $FD $11 "},
        {"no length before the gap",
         Bytes({0xFD}),
         true,
         {K::InterruptedDataflow},
         "Interrupted dataflow: RX: $FD "},
        {"stream stops in the payload",
         Bytes({0xFD, 0x01, 0x8A}),
         true,
         {K::InterruptedDataflow},
         "Interrupted dataflow: RX: $FD $01 $8A "},
        {"stream stops after an escape",
         Bytes({0xFD, 0x02, 0x87, 0xF8}),
         true,
         {K::InterruptedDataflow},
         "Interrupted dataflow: RX: $FD $02 $87 $F8 "},
        {"right CRC, last byte not EOT",
         Bytes({0xFD, 0x01, 0x8A, 0x03, 0xF3, 0x00}),
         false,
         {K::MissingEot},
         "Missing EOT: RX: $FD $01 $8A $03 $F3 $00 "},
        {"wrong CRC",
         Bytes({0xFD, 0x01, 0x8A, 0x03, 0xF4, 0xFF}),
         false,
         {K::BadCrc},
         "RX: $FD $01 $8A $03 $F4 $FF "},
        {"lone ACK and NACK", Bytes({0xF9, 0xFA}), false, {K::Ack, K::Nack}, ""},
        {"garbage below F8 is ignored", Bytes({0x00, 0x12, 0x8A, 0xF0, 0xFF}), true, {}, ""},
        {"garbage then a frame",
         Bytes({0x55, 0xFF, 0xFD, 0x01, 0x8A, 0x03, 0xF3, 0xFF}),
         false,
         {K::Frame},
         "RX: $FD $01 $8A $03 $F3 $FF "},
        {"truncated frame then a whole one",
         Bytes({0xFD, 0x05, 0x88, 0xFD, 0x01, 0x8A, 0x03, 0xF3, 0xFF}),
         false,
         {K::InterruptedDataflow, K::Frame},
         "RX: $FD $01 $8A $03 $F3 $FF "},
        {"too long then a whole one",
         Bytes({0xFD, 0x20, 0x01, 0x02, 0xFD, 0x01, 0x8A, 0x03, 0xF3, 0xFF}),
         false,
         {K::DataTooLong, K::Frame},
         "RX: $FD $01 $8A $03 $F3 $FF "},
        {"ACK between two frames",
         Bytes({0xFD, 0x01, 0x8A, 0x03, 0xF3, 0xFF, 0xF9, 0xFD, 0x01, 0x8B, 0x13, 0xD2, 0xFF}),
         false,
         {K::Frame, K::Ack, K::Frame},
         "RX: $FD $01 $8B $13 $D2 $FF "},
    };
    for (const FailureCase& c : cases) {
        const auto events = Read(c.input, c.gap);
        std::vector<FrameEvent::Kind> kinds;
        for (const auto& e : events)
            kinds.push_back(e.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        if (!events.empty()) {
            EXPECT_EQ(events.back().Text(), c.lastText) << c.name;
        }
    }
}

TEST(Frame, FaultsAreMarkedForTheIndicator) {
    // These four kinds count as faults for the indicator; a wrong CRC does not.
    for (auto kind : {FrameEvent::Kind::RxBuffersFull, FrameEvent::Kind::InterruptedDataflow,
                      FrameEvent::Kind::DataTooLong, FrameEvent::Kind::MissingEot})
        EXPECT_TRUE((FrameEvent{kind, {}, {}}.IsFault()));
    for (auto kind : {FrameEvent::Kind::Frame, FrameEvent::Kind::BadCrc, FrameEvent::Kind::Ack})
        EXPECT_FALSE((FrameEvent{kind, {}, {}}.IsFault()));
}

TEST(Frame, NoFreeRecordDiscardsThatFrameOnly) {
    bool free = false;
    // The predicate reads free through a reference, so changing free later changes what this same
    // reader sees.
    FrameReader reader([&] { return free; });
    std::vector<FrameEvent> events;
    reader.Feed(Bytes({0xFD, 0x01, 0x8A, 0x03, 0xF3, 0xFF}), events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FrameEvent::Kind::RxBuffersFull);
    // While no record is free, the frame is dropped with an RxBuffersFull report and the reader
    // returns to idle; the same bytes are read as a normal frame once a record is free.
    EXPECT_EQ(events[0].Text(), QStringLiteral("RXBuffers full: "));
    EXPECT_FALSE(reader.InFrame());
    free = true;
    events.clear();
    reader.Feed(Bytes({0xFD, 0x01, 0x8A, 0x03, 0xF3, 0xFF}), events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FrameEvent::Kind::Frame);
}

TEST(Frame, GapBetweenFramesDoesNothing) {
    FrameReader reader;
    std::vector<FrameEvent> events;
    // A gap while the reader is idle emits nothing and leaves the reader able to start a frame.
    reader.GapElapsed(events);
    EXPECT_TRUE(events.empty());
    reader.Feed(Bytes({0xFD, 0x01}), events);
    EXPECT_TRUE(reader.InFrame());
}

// Random streams: every event is well formed, no frame with a wrong CRC is
// ever accepted, and the reader always returns to idle after a gap.
TEST(Frame, RandomStreamsNeverAcceptWrongCrc) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        QByteArray stream;
        const int len = int(rng() % 80);
        for (int i = 0; i < len; ++i) {
            const uint32_t r = rng() % 10;
            // About one byte in ten is SOF and one in ten is ESC, so frame starts, escapes and
            // cut-off frames all turn up often.
            stream.append(char(r == 0 ? 0xFD : r == 1 ? 0xF8 : int(rng() % 256)));
        }
        FrameReader reader;
        std::vector<FrameEvent> events;
        reader.Feed(stream, events);
        // The closing gap ends any frame still open, so InFrame must be false afterwards.
        reader.GapElapsed(events);
        EXPECT_FALSE(reader.InFrame());
        for (const auto& e : events) {
            if (e.kind == FrameEvent::Kind::Frame) {
                // Whatever the noise, an accepted frame must pass CheckCRC and have a length from
                // 1 to 16.
                EXPECT_TRUE(CheckCRC(e.message));
                EXPECT_GE(e.message.Length, 1);
                EXPECT_LE(e.message.Length, 16);
            }
        }
    }
}
