// How the client reads a frame line into a receive slot.

#include <core/ReceiveSlots.h>

#include <Conversions.h>
#include <Frame.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

// --- Frame lines into receive slots ---------------------------------------------

struct FrameRow {
    const char* name;
    const char* line;
    FrameLineResult result;
    std::vector<uint8_t> payload; // Data[1..Length] when accepted
    // The CRC read from the frame. It is compared only when the row is accepted.
    uint16_t crc;
};

class FrameLineTable : public ::testing::TestWithParam<FrameRow> {};

TEST_P(FrameLineTable, ParsesLikeTheReader) {
    const FrameRow& row = GetParam();
    // Each row gets a fresh slot; only its Full flag is preset.
    RXMessageSlot slot;
    slot.Full = true; // a stale flag must not survive a parse
    EXPECT_EQ(ParseFrameLine(QString::fromLatin1(row.line), slot), row.result);
    // Full must end true exactly when the line is accepted, whatever it was before the parse.
    EXPECT_EQ(slot.Full, row.result == FrameLineResult::Accepted);
    if (row.result == FrameLineResult::Accepted) {
        // Length counts payload bytes only. They start at Data[1], so row index i is compared with
        // Data[i + 1].
        ASSERT_EQ(slot.Message.Length, row.payload.size());
        for (size_t i = 0; i < row.payload.size(); ++i)
            EXPECT_EQ(slot.Message.Data[i + 1], row.payload[i]) << i;
        EXPECT_EQ(slot.Message.CRC, row.crc);
    }
}

// Each case is named after row.name. Lengths 17 and 0 are rejected as InvalidShape, like a line
// without its $FF end. In StuffedCrc the pair $F8 $0C stands for one CRC byte, which gives 0xFC4E.
// A bare $F9 in the payload is InvalidByte.
INSTANTIATE_TEST_SUITE_P(
    Lines, FrameLineTable,
    ::testing::Values(
        FrameRow{"Alive", "$FD $01 $8A $03 $F3 $FF ", FrameLineResult::Accepted, {0x8A}, 0x03F3},
        FrameRow{"LowerCaseDigits",
                 "$fd $01 $8a $03 $f3 $ff ",
                 FrameLineResult::Accepted,
                 {0x8A},
                 0x03F3},
        FrameRow{"WrongCrc", "$FD $01 $8A $03 $F4 $FF ", FrameLineResult::BadCrc, {}, 0},
        FrameRow{
            "LengthSeventeen", "$FD $11 $8A $03 $F3 $FF ", FrameLineResult::InvalidShape, {}, 0},
        FrameRow{"LengthZero", "$FD $00 $03 $F3 $FF ", FrameLineResult::InvalidShape, {}, 0},
        FrameRow{"NoEot", "$FD $01 $8A $03 $F3", FrameLineResult::InvalidShape, {}, 0},
        FrameRow{"NotSof", "$FE $01 $8A $03 $F3 $FF ", FrameLineResult::BadlyFormed, {}, 0},
        FrameRow{"NoTokens", "Server shutdown... BYE", FrameLineResult::BadlyFormed, {}, 0},
        FrameRow{"StuffedCrc",
                 "$FD $02 $87 $01 $F8 $0C $4E $FF ",
                 FrameLineResult::Accepted,
                 {0x87, 0x01},
                 0xFC4E},
        FrameRow{"ControlByteInPayload",
                 "$FD $02 $87 $F9 $0C $4E $FF ",
                 FrameLineResult::InvalidByte,
                 {},
                 0},
        FrameRow{
            "TokensWithoutBlanks", "$FD$01$8A$03$F3$FF", FrameLineResult::Accepted, {0x8A}, 0x03F3},
        // The EOT ends the frame: what follows it is not read.
        FrameRow{"TrailingTokens",
                 "$FD $01 $8A $03 $F3 $FF $00 $12 ",
                 FrameLineResult::Accepted,
                 {0x8A},
                 0x03F3}),
    [](const auto& info) { return std::string(info.param.name); });

// A round trip: the message is encoded, each byte is rendered with HexToString into the text form
// the reader sees, and the line must parse back to an equal message.
TEST(FrameLine, StuffedPayloadByteIsRestored) {
    // A payload byte F8 travels as $F8 $08.
    LimiterMessage m = LimiterMessage::Make({0x87, 0x01, 0x01, 0x00, 0x03, 0xF8});
    RXMessageSlot slot;
    QString line;
    for (char c : EncodeFrame(m))
        line += HexToString(uint8_t(c));
    // Guards that payload byte F8 really went out stuffed, so the parse checks that it is
    // restored.
    ASSERT_TRUE(line.contains(QLatin1String("$F8 $08 ")));
    ASSERT_EQ(ParseFrameLine(line, slot), FrameLineResult::Accepted);
    EXPECT_EQ(slot.Message, m);
}

} // namespace
