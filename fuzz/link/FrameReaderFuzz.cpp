// The frame reader on arbitrary streams. The first input byte picks a mode:
// odd = raw bytes; even = the rest is cut into payloads that are framed with a
// correct CRC (and then maybe damaged), so inputs get past the CRC check.
#include "Frame.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    QByteArray stream;
    if (data[0] & 1) {
        stream = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        size_t pos = 1;
        while (pos < size) {
            const int len = 1 + data[pos++] % 17; // 17 is one too long on purpose
            lmt::LimiterMessage m;
            m.Length = uint8_t(len);
            for (int i = 1; i <= len && pos < size; ++i)
                m.Data[size_t(i)] = data[pos++];
            lmt::CalculateCRC(m);
            QByteArray wire = lmt::EncodeFrame(m);
            if (pos < size && data[pos] < 16 && !wire.isEmpty())
                wire[data[pos] % wire.size()] = char(data[pos] * 17); // damage one byte
            ++pos;
            stream += wire;
        }
    }
    int free = 0;
    lmt::FrameReader reader([&] { return (free++ % 7) != 3; });
    std::vector<lmt::FrameEvent> events;
    for (qsizetype i = 0; i < stream.size();) {
        const qsizetype chunk = 1 + (uint8_t(stream[i]) % 13);
        const qsizetype n = std::min(chunk, stream.size() - i);
        reader.Feed(reinterpret_cast<const uint8_t*>(stream.constData() + i), int(n), events);
        i += n;
        if (uint8_t(stream[i - 1]) == 0x42)
            reader.GapElapsed(events);
    }
    reader.GapElapsed(events);
    if (reader.InFrame())
        std::abort();
    for (const auto& e : events) {
        if (e.kind == lmt::FrameEvent::Kind::Frame &&
            (!lmt::CheckCRC(e.message) || e.message.Length < 1 || e.message.Length > 16))
            std::abort();
        (void)e.Text();
    }
    return 0;
}
