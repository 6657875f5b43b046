#pragma once

#include "LimiterMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// The text form of limiter frames: one token "$" + two upper-case hex digits + one blank per
// byte. It carries frames between lmtserver and lmtclient (one line per frame, the bytes as on
// the serial wire, escapes included), it is the server's "FDS: " line, and it is the form of
// every byte dump in the monitors and diagnostic boxes. This file is the only reader and writer
// of that form, so that both ends agree by construction.
//
// Reading rules, the same for every reader:
//  - A token is a "$" and the two characters after it; everything else on a line is ignored,
//    so the blanks between tokens may be missing.
//  - Every "$" starts a token, also one among the digits of the token before ("$$12" reads as
//    two tokens). The peers have always counted tokens this way.
//  - Digits are 0-9, A-F and a-f; any other character counts as its code minus '0' and is not
//    refused, the value kept to 8 bits. Lines with such tokens fail the frame checks (SOF,
//    length, CRC) instead of being rejected token by token.
// The monitor translation is the one reader that reads tokens at fixed positions with checked
// digits (TokenAt): it reads the server's own traces, and a garbled echo there must show as
// "???" rather than as a made-up command.

namespace lmt {

// At most this many tokens of a line are read. A frame has at most 39 wire bytes; the client's
// receive record keeps 50, and the server never looks past the 39th.
inline constexpr int MaxLineTokens = 50;

// ---- Writing --------------------------------------------------------------------------------

// "$8A " for 0x8A.
QString HexToString(uint8_t b);
// 0-9, A-F, a-f to its value; anything else has none.
std::optional<int> HexDigitValue(QChar c);
// The tokens of count bytes, each with its blank: "$FD $01 ".
QString TokenDump(const uint8_t* bytes, int count);
QString TokenDump(const QByteArray& bytes);

// The TCP line of a frame (no line end): every wire byte of EncodeFrame as a token, so an
// escaped byte shows as "$F8 $0C ". The CRC in the record must be computed.
QString FrameToLine(const LimiterMessage& message);

// The serial engine's transmit trace: "TX: " and the frame's tokens, with two differences that
// monitor readers and kept site logs have always had: an escaped CRC byte is written as
// " $F8$0C " (blank before the escape, none after it), while an escaped payload byte is written
// like in the line, and the final "$FF" has no blank after it.
QString TransmitTrace(const LimiterMessage& message);

// ---- Reading --------------------------------------------------------------------------------

// The values of the tokens of a line, in order, at most max.
std::vector<uint8_t> LineTokens(QStringView line, int max = MaxLineTokens);

// The value of the n-th token (1-based) of a line, 0 when there is none. Counts its walk over
// the line in one byte as it always has: only the first (length - 2) mod 256 positions are
// looked at, so on a line of 258 characters or more, tokens may go unseen.
uint8_t DataStringToHex(const QString& line, uint8_t n);

// The value of the token that starts exactly at pos ("$" and two hex digits in either case);
// nothing when there is no "$" there or a digit is not hexadecimal.
std::optional<uint8_t> TokenAt(QStringView text, qsizetype pos);

// How a frame line is checked. The two ends read the same tokens and unstuff them the same way
// (ESC F8 dropped and the byte after it ORed with F0) but judge odd frames differently.
enum class FrameLineRules {
    // lmtserver, taking a client's frame for the limiter: the frame is SOF, length, the
    // unstuffed payload and CRC, and EOT as the very next token. A control byte F9-FF inside
    // the body is taken as data and a missing token reads as 0; the CRC and the EOT check
    // decide. What is relayed is re-encoded, so nothing unstuffable ever reaches the wire.
    Relay,
    // lmtclient, taking a frame from the server: the frame ends at the first EOT token (tokens
    // after it are not read, tokens between the CRC and it are not examined); the length and
    // that EOT are checked before unstuffing, and a control byte F9-FF in the payload or CRC,
    // or running out of bytes, makes the frame invalid.
    Receive,
};

enum class FrameLineStatus {
    Accepted,    // a whole frame with a correct CRC
    NoSof,       // no token, or the first token is not SOF
    BadLength,   // the length token is missing, 0 or above 16
    MissingEot,  // Relay: the token after the CRC is not EOT; Receive: no EOT token at all
    BadStuffing, // Receive only: a control byte in the body, or the body ran out
    BadCrc,      // the CRC does not match
};

struct DecodedFrameLine {
    FrameLineStatus status = FrameLineStatus::NoSof;
    // Length, unstuffed Data[1..Length] and the CRC as the line carries it; complete only when
    // Accepted.
    LimiterMessage message;
    std::vector<uint8_t> tokens; // the line's tokens (at most MaxLineTokens)
    int frameBytes = 0;          // how many of them form the frame (0 when NoSof)
};

DecodedFrameLine DecodeFrameLine(QStringView line, FrameLineRules rules);

} // namespace lmt
