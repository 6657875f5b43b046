/*
 * Writes and reads the "$HH " token text of frames and byte dumps. FrameToLine and TransmitTrace
 * both go through FrameText: the first writes EncodeFrame's bytes, the second restuffs the record
 * itself. Lenient reading walks every "$" through WalkTokens with the unchecked DigitValue, shared
 * by LineTokens and DataStringToHex. TokenAt uses the checked HexDigitValue instead.
 * DecodeFrameLine takes a line's tokens, fixes where the frame ends, checks length and EOT,
 * unstuffs the body with Unstuffer, then judges stuffing, CRC and EOT in the order its rules
 * choose.
 */
#include "FrameLineCodec.h"

#include "Frame.h"

#include <algorithm>

namespace lmt {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

void AppendToken(QString& text, uint8_t b) {
    text += QLatin1Char('$');
    text += QLatin1Char(kHexDigits[b >> 4]);
    text += QLatin1Char(kHexDigits[b & 0x0F]);
    text += QLatin1Char(' ');
}

// A token digit as the peers read it: unchecked outside 0-9, A-F, a-f.
int DigitValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    // Example: 'G' gives 71 - 48 = 23, so "$G0" reads as 23 * 16 + 0 = 368, kept as 112 by the
    // 8-bit cast in WalkTokens.
    return int(u) - '0';
}

// The one token walk: every "$" among the first `positions` characters that has two characters
// after it. `take` gets each value and answers whether to go on.
template <typename Take> void WalkTokens(QStringView line, qsizetype positions, Take take) {
    // Clamping to size - 2 keeps line[i + 2] inside the line; a line under three characters gives
    // no positions at all.
    positions = std::min(positions, line.size() - 2);
    for (qsizetype i = 0; i < positions; ++i) {
        if (line[i] != QLatin1Char('$'))
            continue;
        // Example: "$$12" reads the digits '$' and '1' at position 0, then the token 12 at
        // position 1.
        if (!take(uint8_t(DigitValue(line[i + 1]) * 16 + DigitValue(line[i + 2]))))
            return;
    }
}

// Unstuffs wire bytes: ESC is dropped and the byte after it ORed with F0. A control byte F9-FF
// read as a value, or reading past the end, marks the body broken; the value still reads as
// the byte (0 past the end), so a lenient reader simply goes on.
class Unstuffer {
public:
    Unstuffer(const std::vector<uint8_t>& bytes, int begin, int end)
        : bytes_(bytes), pos_(begin), end_(end) {}

    // The next wire byte as it is.
    uint8_t Raw() {
        if (pos_ >= end_) {
            broken_ = true;
            return 0;
        }
        return bytes_[size_t(pos_++)];
    }

    // The next body byte.
    uint8_t Next() {
        const uint8_t b = Raw();
        if (b == ESC)
            return uint8_t(Raw() | 0xF0);
        // Bytes F9-FF appear only as control bytes, so meeting one where a value is due breaks the
        // body.
        if (b > ESC)
            broken_ = true;
        return b;
    }

    bool Broken() const { return broken_; }

private:
    const std::vector<uint8_t>& bytes_;
    int pos_;
    int end_;
    bool broken_ = false;
};

QString FrameText(const LimiterMessage& message, bool transmitTrace) {
    const QByteArray wire = EncodeFrame(message);
    QString text;
    // Four characters per token, plus the "TX: " prefix.
    text.reserve(4 + wire.size() * 4);
    if (!transmitTrace) {
        for (char c : wire)
            AppendToken(text, uint8_t(c));
        return text;
    }
    text = QStringLiteral("TX: ");
    // The trace restuffs the record by hand instead of using the wire bytes, so the CRC bytes and
    // the final EOT can be spaced differently from the payload.
    const int n = std::min<int>(message.Length, 17);
    AppendToken(text, SOF);
    AppendToken(text, message.Length);
    for (int i = 1; i <= n; ++i) {
        const uint8_t b = message.Data[size_t(i)];
        if (b >= ESC)
            AppendToken(text, ESC);
        AppendToken(text, b >= ESC ? uint8_t(b & 0x0F) : b);
    }
    for (uint8_t b : {uint8_t(message.CRC >> 8), uint8_t(message.CRC & 0xFF)}) {
        if (b >= ESC)
            text += QStringLiteral(" $F8");
        AppendToken(text, b >= ESC ? uint8_t(b & 0x0F) : b);
    }
    text += QStringLiteral("$FF");
    return text;
}

} // namespace

std::optional<int> HexDigitValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // DigitValue is reached here only for hexadecimal letters, so its unchecked path does not
    // apply.
    if ((u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f'))
        return DigitValue(c);
    return std::nullopt;
}

QString HexToString(uint8_t b) {
    QString token;
    AppendToken(token, b);
    return token;
}

QString TokenDump(const uint8_t* bytes, int count) {
    QString text;
    text.reserve(count * 4);
    for (int i = 0; i < count; ++i)
        AppendToken(text, bytes[i]);
    return text;
}

QString TokenDump(const QByteArray& bytes) {
    return TokenDump(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
}

QString FrameToLine(const LimiterMessage& message) {
    return FrameText(message, false);
}

QString TransmitTrace(const LimiterMessage& message) {
    return FrameText(message, true);
}

std::vector<uint8_t> LineTokens(QStringView line, int max) {
    std::vector<uint8_t> tokens;
    if (max <= 0)
        return tokens;
    WalkTokens(line, line.size(), [&](uint8_t value) {
        tokens.push_back(value);
        // Stops once max values are held; with max 2, a line of five tokens yields the first two.
        return int(tokens.size()) < max;
    });
    return tokens;
}

uint8_t DataStringToHex(const QString& line, uint8_t n) {
    if (line.size() < 3 || n == 0)
        return 0;
    int seen = 0;
    uint8_t result = 0;
    // Example: a line of 260 characters gives 258 % 256 = 2 positions, so only a "$" at index 0 or
    // 1 is read.
    WalkTokens(line, (line.size() - 2) % 256, [&](uint8_t value) {
        // With n 3, the first two tokens are skipped and the third is the result.
        if (++seen < n)
            return true;
        result = value;
        return false;
    });
    return result;
}

std::optional<uint8_t> TokenAt(QStringView text, qsizetype pos) {
    // pos + 2 must lie inside the text for both digits to exist.
    if (pos < 0 || pos + 2 >= text.size() || text[pos] != QLatin1Char('$'))
        return std::nullopt;
    const auto high = HexDigitValue(text[pos + 1]);
    const auto low = HexDigitValue(text[pos + 2]);
    if (!high || !low)
        return std::nullopt;
    return uint8_t(*high * 16 + *low);
}

DecodedFrameLine DecodeFrameLine(QStringView line, FrameLineRules rules) {
    DecodedFrameLine out;
    out.tokens = LineTokens(line);
    const std::vector<uint8_t>& t = out.tokens;
    if (t.empty() || t[0] != SOF)
        return out; // NoSof

    int frameBytes = int(t.size());
    if (rules == FrameLineRules::Receive) {
        // Receive ends the frame at the first EOT. A frame written by EncodeFrame carries no FF
        // inside its body, because every byte from F8 up is escaped.
        const auto eot = std::find(t.begin(), t.end(), EOT);
        if (eot != t.end())
            frameBytes = int(eot - t.begin()) + 1;
    }
    out.frameBytes = frameBytes;

    LimiterMessage& m = out.message;
    // A lone SOF gives length 0 and so BadLength.
    m.Length = frameBytes > 1 ? t[1] : 0;
    if (m.Length < 1 || m.Length > MaxPayload) {
        out.status = FrameLineStatus::BadLength;
        return out;
    }
    // Only when no EOT was found can the last frame byte differ from EOT.
    if (rules == FrameLineRules::Receive && t[size_t(frameBytes - 1)] != EOT) {
        out.status = FrameLineStatus::MissingEot;
        return out;
    }

    // In Receive the range includes the EOT token itself, so a body that runs short reads EOT as a
    // value and is marked broken. In Relay the range runs to the line's last token.
    Unstuffer body(t, 2, frameBytes);
    for (int i = 1; i <= m.Length; ++i)
        m.Data[size_t(i)] = body.Next();
    const uint8_t high = body.Next();
    const uint8_t low = body.Next();
    m.CRC = uint16_t(high << 8 | low);
    // Relay ignores broken stuffing and lets the CRC decide. It checks EOT only after the CRC, by
    // reading the token right after it; past the end that read gives 0 and so MissingEot.
    if (rules == FrameLineRules::Receive && body.Broken())
        out.status = FrameLineStatus::BadStuffing;
    else if (!CheckCRC(m))
        out.status = FrameLineStatus::BadCrc;
    else if (rules == FrameLineRules::Relay && body.Raw() != EOT)
        out.status = FrameLineStatus::MissingEot;
    else
        out.status = FrameLineStatus::Accepted;
    return out;
}

} // namespace lmt
