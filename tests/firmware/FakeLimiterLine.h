#pragma once

#include "Frame.h"
#include "LimiterMessage.h"
#include <core/firmware/Bootloader.h>

#include <support/FakeSerialLine.h>

#include <QTimer>

#include <functional>

// A fake line with a scripted limiter and bootloader behind it: it answers the
// reset frame at 38400 baud and the bootloader's bytes at 57600, a moment
// after each write (as a real line would), and keeps what it programmed.
class FakeLimiterLine : public lmt::FakeSerialLine {
public:
    bool ackReset = true;
    bool bootloaderPresent = true;
    bool confirmEnd = true;
    // Answer to a block: FC, FB, or 0 for silence. Default: accept all.
    std::function<uint8_t(int wordAddress, int transmission)> blockAnswer;

    // What happened on the line.
    int resets = 0;            // reset frames seen at the link baud
    int probes = 0;            // F0 seen at the bootloader baud
    int ends = 0;              // F3 seen
    QList<int> blockWrites;    // word address of every block transmission
    int badMessages = 0;       // writes that were none of the above
    lmt::FirmwareImage stored; // what the bootloader took

    qint64 Write(const QByteArray& bytes) override {
        const qint64 n = FakeSerialLine::Write(bytes);
        const int baud = Baud();
        QTimer::singleShot(0, this, [this, bytes, baud] { React(bytes, baud); });
        return n;
    }

private:
    void React(const QByteArray& bytes, int baud) {
        if (!IsOpen())
            return;
        const auto byte0 = uint8_t(bytes.isEmpty() ? 0 : bytes[0]);
        if (baud == lmt::boot::LinkBaud) {
            if (bytes == lmt::EncodeFrame(lmt::LimiterMessage::Make({0x80}))) {
                ++resets;
                if (ackReset)
                    Feed(QByteArray(1, char(lmt::ACK)));
            } else {
                ++badMessages;
            }
            return;
        }
        if (baud != lmt::boot::BootBaud) {
            ++badMessages;
            return;
        }
        if (bytes.size() == 1 && byte0 == lmt::boot::Probe) {
            ++probes;
            if (bootloaderPresent)
                Feed(QByteArray(1, char(lmt::boot::Present)));
        } else if (bytes.size() == lmt::boot::BlockMessageSize && byte0 == lmt::boot::Block) {
            const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
            const int address = b[1] << 8 | b[2];
            const int transmission = int(blockWrites.count(address)) + 1;
            blockWrites << address;
            uint8_t answer = blockAnswer ? blockAnswer(address, transmission) : lmt::boot::Accepted;
            if (lmt::boot::BlockChecksum(b + 1, 10) != b[11] || address % 4 != 0 ||
                address >= lmt::SentWords)
                answer = lmt::boot::Rejected;
            if (answer == lmt::boot::Accepted)
                for (int k = 0; k < 4; ++k)
                    stored.Words[size_t(address + k)] = uint16_t(b[3 + 2 * k] << 8 | b[4 + 2 * k]);
            if (answer)
                Feed(QByteArray(1, char(answer)));
        } else if (bytes.size() == 1 && byte0 == lmt::boot::End) {
            ++ends;
            if (confirmEnd)
                Feed(QByteArray(1, char(lmt::boot::Accepted)));
        } else {
            ++badMessages;
        }
    }
};
