/*
 * Turns raw monitor lines into readable English and escapes outside text for logs. ConvertLogText
 * sorts a line by its prefix ("< ", "> ", "TX: ", "RX: ") and rewrites its frame part to begin
 * with "TX: " or "RX: ", so every token sits at a fixed position. It then hands that part to
 * Describe, which picks a phrase by the first token or by the command token. PrintableLogText
 * works on its own: it walks the text one UTF-16 unit at a time, escaping each unit and cutting
 * the output at maxLength.
 */
#include "LogText.h"

#include "Commands.h"
#include "FrameLineCodec.h"

#include <algorithm>

namespace lmt::server {

namespace {

// The frame part is read at fixed positions: "TX: " and then tokens of four
// characters ("$8A "), so the token at position p is p..p+2.
struct FramePart {
    QString text;

    // Three characters from pos, e.g. "$8A"; the result is shorter or empty when the text ends
    // before pos+3, so comparisons with "$F9" and the like simply fail.
    QString Token(int pos) const { return text.mid(pos, 3); }

    // Value of the token at pos; 0 when it is missing or not hexadecimal.
    int Value(int pos) const { return TokenAt(text, pos).value_or(0); }
    QString Number(int pos) const { return QString::number(Value(pos)); }
};

// Position of the first token, right after the four-character "TX: " or "RX: " prefix.
constexpr int kFirst = 4;
// Position of the command token, the third token: 4 + 2*4 = 12.
constexpr int kCommand = 12;
int Param(int n) {
    return 12 + 4 * n;
} // p1 at 16 ... p7 at 40

// The bank name followed by a 16-bit address made from parameter 3 (high) and parameter 4 (low):
// high $23 and low $9F give 35*256 + 159 = 9119. Missing tokens count as 0.
QString Address(const FramePart& f) {
    return BankText(uint8_t(f.Value(Param(2)))) +
           QString::number(f.Value(Param(3)) * 256 + f.Value(Param(4)));
}

QString Describe(const FramePart& f) {
    const QString first = f.Token(kFirst);
    // ACK and NACK lines carry a single byte, so they are recognized before any command token is
    // looked for.
    if (first == QLatin1String("$F9"))
        return QStringLiteral("ACK");
    if (first == QLatin1String("$FA"))
        return QStringLiteral("NACK");
    const std::optional<uint8_t> command = TokenAt(f.text, kCommand);
    if (!command)
        return QStringLiteral("???");
    switch (*command) {
    case 0x87:
        return QStringLiteral("Write ") + f.Number(Param(1)) + QStringLiteral(" bytes to ") +
               Address(f);
    case 0x88:
    case 0x9B:
        return QStringLiteral("Read ") + f.Number(Param(1)) + QStringLiteral(" bytes from ") +
               Address(f);
    case 0x89:
    case 0x9C:
        return f.Number(Param(1)) + QStringLiteral(" bytes data from ") + Address(f);
    case 0x81:
        return QStringLiteral("Re-init RAM");
    case 0x83:
        return QStringLiteral("Request Firmware");
    case 0x84:
        return QStringLiteral("Firmware info: ") + f.Number(Param(1)) + QLatin1Char('.') +
               f.Number(Param(2)) + QStringLiteral(" bld ") + f.Number(Param(3)) +
               QStringLiteral(" SPC ") + f.Number(Param(4));
    case 0x85:
        return QStringLiteral("Request system status");
    case 0x86: {
        QString s = QStringLiteral("System status: ");
        // The seven status tokens are shown raw, as they stand, separated by "; ".
        for (int n = 1; n <= 7; ++n) {
            if (n > 1)
                s += QStringLiteral("; ");
            s += f.Token(Param(n));
        }
        return s;
    }
    case 0x80:
        return QStringLiteral("Reset system.");
    case 0x8A:
        return QStringLiteral("Alive");
    case 0x8B:
        return QStringLiteral("System login");
    case 0x8C:
        return QStringLiteral("System login 2");
    case 0x8D:
        return QStringLiteral("System login 3");
    case 0x94:
        return QStringLiteral("Get display system status");
    case 0x95:
        return QStringLiteral("Display system status");
    case 0x96:
        // Only the exact token "$01" means on; any other value, or a missing token, reads as off.
        return f.Token(Param(1)) == QLatin1String("$01") ? QStringLiteral("Display LED test on")
                                                         : QStringLiteral("Display LED test off");
    case 0x92:
        return QStringLiteral("Read firmware info");
    case 0x93:
        return QStringLiteral("Display firmware info");
    default:
        return QStringLiteral("???");
    }
}

// "10.0.0.5: $FD ..." -> address and the text after the ":" and one more character.
void SplitPeer(const QString& rest, QString& address, QString& frame) {
    const int colon = int(rest.indexOf(QLatin1Char(':')));
    if (colon < 0) {
        address = rest;
        frame.clear();
        return;
    }
    address = rest.left(colon);
    frame = rest.mid(colon + 2);
}

} // namespace

QString ConvertLogText(const QString& text) {
    QString prefix;
    FramePart part;
    // A broadcast send has no peer address. It is checked before the general "< " case, which
    // would otherwise split it at a colon.
    if (text.startsWith(QLatin1String("< $FD"))) {
        prefix = QStringLiteral("Send to all: ");
        // Prepending "TX: " puts the frame's tokens at the positions Describe expects, the same as
        // in the engine's own lines.
        part.text = QStringLiteral("TX: ") + text.mid(2);
    } else if (text.startsWith(QLatin1String("< "))) {
        QString address, frame;
        SplitPeer(text.mid(2), address, frame);
        prefix = QStringLiteral("Send to ") + address + QStringLiteral(": ");
        part.text = QStringLiteral("TX: ") + frame;
    } else if (text.startsWith(QLatin1String("> "))) {
        QString address, frame;
        SplitPeer(text.mid(2), address, frame);
        prefix = QStringLiteral("Receive from ") + address + QStringLiteral(": ");
        part.text = QStringLiteral("RX: ") + frame;
    } else if (text.startsWith(QLatin1String("TX: "))) {
        prefix = QStringLiteral("Send ");
        part.text = text;
    } else if (text.startsWith(QLatin1String("RX: "))) {
        prefix = QStringLiteral("Receive ");
        part.text = text;
    } else {
        // Lines of no known shape pass through unchanged.
        return text;
    }
    return prefix + Describe(part);
}

QString PrintableLogText(const QString& text, qsizetype maxLength) {
    QString out;
    // The reservation fits the common case; escapes can make the output longer than the text.
    out.reserve(std::min(text.size(), maxLength));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QString piece;
        // Printable ASCII stays as it is. The backslash is escaped too, so a literal "\x0A" in the
        // input cannot pass for an escape.
        if (c >= 0x20 && c < 0x7F && c != u'\\')
            piece = QChar(c);
        else
            piece = (c <= 0xFF ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
                    QString::number(c, 16).toUpper().rightJustified(c <= 0xFF ? 2 : 4,
                                                                    QLatin1Char('0'));
        // The cut falls before a piece that would not fit whole, so an escape is never split. N
        // counts the UTF-16 units not yet written, this one included, and the note itself lies
        // beyond maxLength.
        if (out.size() + piece.size() > maxLength)
            return out + QStringLiteral(" [%1 characters cut]").arg(text.size() - i);
        out += piece;
    }
    return out;
}

} // namespace lmt::server
