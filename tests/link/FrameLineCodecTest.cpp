// The frame-line codec both ways: messages to lines and traces, lines back to messages under the
// server's and the client's rules, and the token readers the other lines use.

#include "FrameLineCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lmt;
using Status = FrameLineStatus;

namespace {

std::string Name(Status s) {
    switch (s) {
    case Status::Accepted:
        return "Accepted";
    case Status::NoSof:
        return "NoSof";
    case Status::BadLength:
        return "BadLength";
    case Status::MissingEot:
        return "MissingEot";
    case Status::BadStuffing:
        return "BadStuffing";
    case Status::BadCrc:
        return "BadCrc";
    }
    return "?";
}

// --- Messages to text and back --------------------------------------------------------------

struct EncodeRow {
    const char* name;
    std::vector<uint8_t> payload;
    const char* line;
    const char* trace;
};

LimiterMessage Message(const std::vector<uint8_t>& payload) {
    LimiterMessage m;
    m.Length = uint8_t(payload.size());
    std::copy(payload.begin(), payload.end(), m.Data.begin() + 1);
    CalculateCRC(m);
    return m;
}

class EncodeTable : public ::testing::TestWithParam<EncodeRow> {};

TEST_P(EncodeTable, WritesLineAndTraceAndReadsTheLineBack) {
    const EncodeRow& row = GetParam();
    const LimiterMessage m = Message(row.payload);
    const QString line = QString::fromLatin1(row.line);
    EXPECT_EQ(FrameToLine(m), line);
    EXPECT_EQ(TransmitTrace(m), QString::fromLatin1(row.trace));
    for (FrameLineRules rules : {FrameLineRules::Relay, FrameLineRules::Receive}) {
        const DecodedFrameLine back = DecodeFrameLine(line, rules);
        EXPECT_EQ(Name(back.status), "Accepted") << int(rules);
        EXPECT_EQ(back.message, m) << int(rules);
        EXPECT_EQ(back.frameBytes, int(line.count(QLatin1Char('$'))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, EncodeTable,
    ::testing::Values(
        EncodeRow{"Alive", {0x8A}, "$FD $01 $8A $03 $F3 $FF ", "TX: $FD $01 $8A $03 $F3 $FF"},
        EncodeRow{"CrcByteBelowEscape",
                  {0x94},
                  "$FD $01 $94 $F0 $0C $FF ",
                  "TX: $FD $01 $94 $F0 $0C $FF"},
        // An escaped payload byte looks the same in line and trace.
        EncodeRow{"EscapedPayload",
                  {0x87, 0x01, 0x01, 0x00, 0x03, 0xF8},
                  "$FD $06 $87 $01 $01 $00 $03 $F8 $08 $5A $E5 $FF ",
                  "TX: $FD $06 $87 $01 $01 $00 $03 $F8 $08 $5A $E5 $FF"},
        // An escaped CRC byte does not: the trace writes " $F8$0B ".
        EncodeRow{"EscapedCrcLow",
                  {0x82},
                  "$FD $01 $82 $82 $F8 $0B $FF ",
                  "TX: $FD $01 $82 $82  $F8$0B $FF"},
        EncodeRow{"EscapedCrcHigh",
                  {0x87, 0x01},
                  "$FD $02 $87 $01 $F8 $0C $4E $FF ",
                  "TX: $FD $02 $87 $01  $F8$0C $4E $FF"},
        EncodeRow{"SerialNumberRead",
                  {0x88, 0x03, 0x01, 0x23, 0xE7},
                  "$FD $05 $88 $03 $01 $23 $E7 $11 $6C $FF ",
                  "TX: $FD $05 $88 $03 $01 $23 $E7 $11 $6C $FF"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Odd lines: where the server's and the client's rules part ------------------------------

struct DecodeRow {
    const char* name;
    const char* line;
    Status relay;
    Status receive;
    std::vector<uint8_t> payload; // when accepted by the rules that accept
    uint16_t crc;
};

class DecodeTable : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(DecodeTable, JudgesByTheRules) {
    const DecodeRow& row = GetParam();
    const QString line = QString::fromLatin1(row.line);
    const std::pair<FrameLineRules, Status> expected[] = {{FrameLineRules::Relay, row.relay},
                                                          {FrameLineRules::Receive, row.receive}};
    for (auto [rules, status] : expected) {
        const DecodedFrameLine frame = DecodeFrameLine(line, rules);
        ASSERT_EQ(Name(frame.status), Name(status)) << int(rules);
        if (status != Status::Accepted)
            continue;
        ASSERT_EQ(frame.message.Length, row.payload.size());
        for (size_t i = 0; i < row.payload.size(); ++i)
            EXPECT_EQ(frame.message.Data[i + 1], row.payload[i]) << i;
        EXPECT_EQ(frame.message.CRC, row.crc);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DecodeTable,
    ::testing::Values(
        DecodeRow{"LowerCaseDigits",
                  "$fd $01 $8a $03 $f3 $ff ",
                  Status::Accepted,
                  Status::Accepted,
                  {0x8A},
                  0x03F3},
        DecodeRow{
            "NoBlanks", "$FD$01$8A$03$F3$FF", Status::Accepted, Status::Accepted, {0x8A}, 0x03F3},
        DecodeRow{"TextAroundTokens",
                  "x $FD, $01; $8A $03 $F3 $FF end",
                  Status::Accepted,
                  Status::Accepted,
                  {0x8A},
                  0x03F3},
        DecodeRow{"TokensAfterEot",
                  "$FD $01 $8A $03 $F3 $FF $00 $12 ",
                  Status::Accepted,
                  Status::Accepted,
                  {0x8A},
                  0x03F3},
        DecodeRow{"NoTokens", "Server shutdown... BYE", Status::NoSof, Status::NoSof, {}, 0},
        DecodeRow{"NotSof", "$FE $01 $8A $03 $F3 $FF ", Status::NoSof, Status::NoSof, {}, 0},
        DecodeRow{"SofOnly", "$FD ", Status::BadLength, Status::BadLength, {}, 0},
        DecodeRow{
            "LengthZero", "$FD $00 $03 $F3 $FF ", Status::BadLength, Status::BadLength, {}, 0},
        DecodeRow{"LengthSeventeen",
                  "$FD $11 $8A $03 $F3 $FF ",
                  Status::BadLength,
                  Status::BadLength,
                  {},
                  0},
        DecodeRow{"WrongCrc", "$FD $01 $8A $03 $F4 $FF ", Status::BadCrc, Status::BadCrc, {}, 0},
        // The server wants EOT right after the CRC; the client only wants one somewhere.
        DecodeRow{"NoEot", "$FD $01 $8A $03 $F3", Status::MissingEot, Status::MissingEot, {}, 0},
        DecodeRow{"TokenBeforeEot",
                  "$FD $01 $8A $03 $F3 $00 $FF ",
                  Status::MissingEot,
                  Status::Accepted,
                  {0x8A},
                  0x03F3},
        // A raw control byte in the body: data to the server (the limiter gets it escaped),
        // invalid to the client. Payload FE has the CRC 3DE0.
        DecodeRow{"ControlByteInPayload",
                  "$FD $01 $FE $3D $E0 $FF ",
                  Status::Accepted,
                  Status::BadStuffing,
                  {0xFE},
                  0x3DE0},
        DecodeRow{"EotInPayload",
                  "$FD $02 $87 $FF $0C $4E $FF ",
                  Status::BadCrc,
                  Status::BadStuffing,
                  {},
                  0},
        // Missing tokens read as 0 to the server, which then misses the EOT.
        DecodeRow{"BodyCutShort", "$FD $03 $87 $01 ", Status::BadCrc, Status::MissingEot, {}, 0},
        // A "$" among the digits of a token starts a token of its own.
        DecodeRow{"DollarAmongDigits",
                  "$FD $01 $$8A $03 $F3 $FF ",
                  Status::BadCrc,
                  Status::BadCrc,
                  {},
                  0},
        // Digits that are no hex digits are read unchecked ("G" is 23) and fail the CRC.
        DecodeRow{
            "NonHexDigit", "$FD $01 $8G $03 $F3 $FF ", Status::BadCrc, Status::BadCrc, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLineCodec, ReceiveKeepsTheTokensUpToTheEot) {
    const DecodedFrameLine frame = DecodeFrameLine(
        QStringLiteral("$FD $01 $8A $03 $F3 $FF $12 $34 "), FrameLineRules::Receive);
    EXPECT_EQ(frame.tokens.size(), 8u);
    EXPECT_EQ(frame.frameBytes, 6);
    EXPECT_EQ(TokenDump(frame.tokens.data(), frame.frameBytes),
              QStringLiteral("$FD $01 $8A $03 $F3 $FF "));
}

TEST(FrameLineCodec, ReadsAtMostFiftyTokens) {
    QString line;
    for (int i = 0; i < 80; ++i)
        line += HexToString(uint8_t(i));
    const std::vector<uint8_t> tokens = LineTokens(line);
    ASSERT_EQ(tokens.size(), size_t(MaxLineTokens));
    EXPECT_EQ(tokens.back(), MaxLineTokens - 1);
    EXPECT_EQ(LineTokens(line, 3), (std::vector<uint8_t>{0, 1, 2}));
}

// --- Single tokens ---------------------------------------------------------------------------

TEST(FrameLineCodec, TokenOfEveryByte) {
    EXPECT_EQ(HexToString(0x8A), QStringLiteral("$8A "));
    EXPECT_EQ(HexToString(5), QStringLiteral("$05 "));
    for (int b = 0; b < 256; ++b) {
        const QString token = HexToString(uint8_t(b));
        EXPECT_EQ(DataStringToHex(token, 1), b);
        EXPECT_EQ(TokenAt(token, 0), std::optional<uint8_t>(uint8_t(b)));
    }
}

TEST(FrameLineCodec, TokenOfLine) {
    const QString alive = QStringLiteral("$FD $01 $8A $03 $F3 $FF ");
    const QString fds = QStringLiteral("FDS: $05 $32 ");
    const struct {
        QString line;
        int n;
        int value;
    } cases[] = {
        {alive, 1, 253},
        {alive, 3, 138},
        {alive, 6, 255},
        {alive, 7, 0},
        {fds, 1, 5},
        {fds, 2, 50},
        {fds, 0, 0},
        {QStringLiteral("$fd "), 1, 253},
        {QStringLiteral("no tokens here"), 1, 0},
        {QStringLiteral("ab$"), 1, 0}, // "$" in the last two positions is not counted
        {QStringLiteral("a$1"), 1, 0},
        {QStringLiteral("$1"), 1, 0},      // shorter than 3 characters
        {QStringLiteral("$$12"), 2, 0x12}, // every "$" counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataStringToHex(c.line, uint8_t(c.n)), c.value)
            << c.line.toStdString() << " #" << c.n;
}

// The walk over a line is counted in one byte: on 258 characters no position is looked at, on
// 300 only the first 42.
TEST(FrameLineCodec, TokenOfLongLineSeesOnlyTheWrappedWalk) {
    const QString tokens = QStringLiteral("$01 $02 $03 $04 $05 $06 $07 $08 $09 $0A $0B $0C ");
    EXPECT_EQ(DataStringToHex(tokens + QString(258 - tokens.size(), QLatin1Char(' ')), 1), 0);
    const QString line300 = tokens + QString(300 - tokens.size(), QLatin1Char(' '));
    EXPECT_EQ(DataStringToHex(line300, 11), 0x0B); // "$0B" starts at 40
    EXPECT_EQ(DataStringToHex(line300, 12), 0);    // "$0C" starts at 44
    EXPECT_EQ(LineTokens(line300).size(), 12u);    // frame lines have no such limit
}

TEST(FrameLineCodec, TokenAtFixedPosition) {
    const QString trace = QStringLiteral("TX: $FD $05 $88 $03 $01 $23 $E7 $11 $6C $FF");
    const struct {
        QString text;
        int pos;
        std::optional<uint8_t> value;
    } cases[] = {
        {trace, 4, 0xFD},
        {trace, 12, 0x88},
        {trace, 40, 0xFF}, // the last token, without a blank after it
        {trace, 41, std::nullopt},
        {trace, 13, std::nullopt}, // not at a "$"
        {trace, -1, std::nullopt},
        {QStringLiteral("RX: $f9"), 4, 0xF9},
        {QStringLiteral("RX: $F"), 4, std::nullopt},
        {QStringLiteral("RX: $8G "), 4, std::nullopt}, // digits are checked here
        {QStringLiteral("RX: $-1 "), 4, std::nullopt},
        {QStringLiteral("RX: $ 1 "), 4, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TokenAt(c.text, c.pos), c.value) << c.text.toStdString() << " @" << c.pos;
}

} // namespace
