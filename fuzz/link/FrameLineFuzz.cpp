// The frame-line codec on arbitrary lines. The first input byte picks a mode: odd = the rest is
// the line itself (Latin-1); even = the rest is cut into payloads that are written as frame lines
// (and then maybe damaged), so inputs get past the CRC check and the round trip is checked.
#include "FrameLineCodec.h"

#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void Decode(const QString& line) {
    const lmt::DecodedFrameLine relay = lmt::DecodeFrameLine(line, lmt::FrameLineRules::Relay);
    const lmt::DecodedFrameLine receive = lmt::DecodeFrameLine(line, lmt::FrameLineRules::Receive);
    for (const lmt::DecodedFrameLine* f : {&relay, &receive}) {
        Check(f->tokens.size() <= size_t(lmt::MaxLineTokens));
        Check(f->frameBytes >= 0 && size_t(f->frameBytes) <= f->tokens.size());
        if (f->status == lmt::FrameLineStatus::Accepted)
            Check(lmt::CheckCRC(f->message) && f->message.Length >= 1 && f->message.Length <= 16);
    }
    // Both read the same tokens, and a frame both accept is the same message.
    Check(relay.tokens == receive.tokens);
    if (relay.status == lmt::FrameLineStatus::Accepted &&
        receive.status == lmt::FrameLineStatus::Accepted)
        Check(relay.message == receive.message);
    // The token walk of DataStringToHex is the one of the frame lines, up to its one-byte count.
    if (line.size() < 258) {
        for (size_t n = 1; n <= relay.tokens.size() && n < 40; ++n)
            Check(lmt::DataStringToHex(line, uint8_t(n)) == relay.tokens[n - 1]);
    }
    for (qsizetype pos = 0; pos < line.size() && pos < 64; pos += 4)
        (void)lmt::TokenAt(line, pos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        Decode(QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
        return 0;
    }
    size_t pos = 1;
    while (pos < size) {
        const int len = 1 + data[pos++] % 16;
        lmt::LimiterMessage m;
        m.Length = uint8_t(len);
        for (int i = 1; i <= len && pos < size; ++i)
            m.Data[size_t(i)] = data[pos++];
        lmt::CalculateCRC(m);
        QString line = lmt::FrameToLine(m);
        for (lmt::FrameLineRules rules :
             {lmt::FrameLineRules::Relay, lmt::FrameLineRules::Receive}) {
            const lmt::DecodedFrameLine back = lmt::DecodeFrameLine(line, rules);
            Check(back.status == lmt::FrameLineStatus::Accepted && back.message == m);
        }
        // The trace differs from the line only around escaped CRC bytes and at its ends.
        const QString trace = lmt::TransmitTrace(m);
        Check(trace.startsWith(QLatin1String("TX: $FD ")) && trace.endsWith(QLatin1String("$FF")));
        if ((m.CRC >> 8) < lmt::ESC && (m.CRC & 0xFF) < lmt::ESC)
            Check(trace == QLatin1String("TX: ") + line.chopped(1));
        if (pos < size && !line.isEmpty()) {
            line[qsizetype(data[pos] % line.size())] = QLatin1Char(char(data[pos] / 2)); // damage
            ++pos;
        }
        Decode(line);
    }
    return 0;
}
