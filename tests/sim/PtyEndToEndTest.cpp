// lmtsim lmt9 as a program: its pseudo-terminal opened like a serial port.
#include <lmt9/Bootloader.h>

#include "Commands.h"
#include "Frame.h"
#include "Login.h"
#include "Wait.h"

#include <support/Process.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

using lmt::test::SimProcess;

// The server's end of the line: a serial port with a frame reader.
class Line {
public:
    // The baud rate is set after opening, and `clear` then drops anything already buffered so that
    // old bytes are not taken for a reply.
    bool Open(const QString& path, int baud = 38400) {
        port_.setPortName(path);
        if (!port_.open(QIODevice::ReadWrite))
            return false;
        port_.setBaudRate(baud);
        port_.clear();
        return true;
    }
    void Close() { port_.close(); }
    void Write(const QByteArray& bytes) {
        port_.write(bytes);
        port_.flush();
    }
    void Send(const LimiterMessage& m) { Write(EncodeFrame(m)); }
    // Waits until `n` ACKs and a frame have come in; returns the frame.
    bool Expect(int acks, LimiterMessage& frame, int timeoutMs = 3000) {
        // Each readyRead passes the new bytes through the frame reader, so ACKs and frames that
        // came in before the wait began are still counted.
        const auto done = [&] {
            Drain();
            return acks_ >= acks && !frames_.empty();
        };
        if (!WaitForSignal(&port_, &QSerialPort::readyRead, timeoutMs, done))
            return false;
        // Only the ACKs asked for are used up; any extra ones stay counted for the next Expect.
        acks_ -= acks;
        frame = frames_.front();
        frames_.erase(frames_.begin());
        // The frame taken is ACKed as the server would.
        Write(QByteArray(1, char(ACK)));
        return true;
    }
    // Waits for one raw byte (the bootloader speaks in single bytes).
    int ExpectByte(int timeoutMs = 3000) {
        // Raw bytes are read straight from the port, bypassing the frame reader.
        const auto done = [&] { return port_.bytesAvailable() > 0; };
        if (!WaitForSignal(&port_, &QSerialPort::readyRead, timeoutMs, done))
            return -1;
        char c = 0;
        port_.getChar(&c);
        return uint8_t(c);
    }

private:
    void Drain() {
        std::vector<FrameEvent> events;
        reader_.Feed(port_.readAll(), events);
        for (const FrameEvent& e : events) {
            if (e.kind == FrameEvent::Kind::Ack)
                ++acks_;
            else if (e.kind == FrameEvent::Kind::Frame)
                frames_.push_back(e.message);
        }
    }

    QSerialPort port_;
    FrameReader reader_{[] { return true; }};
    std::vector<LimiterMessage> frames_;
    // ACKs seen and not yet used up by Expect.
    int acks_ = 0;
};

TEST(LmtsimEndToEnd, LoginOverThePseudoTerminal) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("lmt9"));
    SimProcess sim;
    // `--link` has the simulator make a symlink to its pseudo-terminal, and the test then opens
    // the link rather than the device path.
    ASSERT_TRUE(sim.Start({QStringLiteral("lmt9"), QStringLiteral("--link"), link}));
    EXPECT_TRUE(sim.Pty().startsWith(QLatin1String("/dev/")));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.Pty());

    Line line;
    ASSERT_TRUE(line.Open(link));
    line.Send(LimiterMessage::Make({Cmd::Login}));
    LimiterMessage challenge;
    // Login is answered with an ACK and a Login2 challenge. ItIsIResult turns challenge bytes 2
    // and 3 into the two response bytes that Login3 carries.
    ASSERT_TRUE(line.Expect(1, challenge));
    ASSERT_EQ(challenge.Command(), Cmd::Login2);
    uint8_t r1 = 0, r2 = 0;
    ItIsIResult(challenge.Data[2], challenge.Data[3], r1, r2);
    line.Send(LimiterMessage::Make({Cmd::Login3, r1, r2}));
    LimiterMessage alive;
    ASSERT_TRUE(line.Expect(1, alive));
    EXPECT_EQ(alive.Command(), Cmd::Alive);
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("LOGIN accepted")).isNull());

    line.Send(LimiterMessage::Make({Cmd::RequestFirmware}));
    LimiterMessage firmware;
    ASSERT_TRUE(line.Expect(1, firmware));
    EXPECT_EQ(firmware, LimiterMessage::Make({Cmd::FirmwareInfo, 2, 1, 7, 0}));

    ASSERT_TRUE(sim.Terminate());
    EXPECT_EQ(sim.ExitCode(), 0);
    // Once the simulator has exited, neither a file nor a dangling link remains at the name.
    EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink());
}

// How a test reads back what was uploaded: --image-out, and the MD5 that
// "status" prints.
TEST(LmtsimEndToEnd, FirmwareUploadLandsInTheImageFile) {
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("image.bin"));
    SimProcess sim;
    // `--baud 0` has the simulator write without pacing, and `--image-out` names the file the
    // uploaded image is written to.
    ASSERT_TRUE(sim.Start({QStringLiteral("lmt9"), QStringLiteral("--baud"), QStringLiteral("0"),
                           QStringLiteral("--image-out"), image}));
    Line line;
    ASSERT_TRUE(line.Open(sim.Pty()));
    line.Send(LimiterMessage::Make({Cmd::Login}));
    LimiterMessage m;
    ASSERT_TRUE(line.Expect(1, m));
    uint8_t r1 = 0, r2 = 0;
    ItIsIResult(m.Data[2], m.Data[3], r1, r2);
    line.Send(LimiterMessage::Make({Cmd::Login3, r1, r2}));
    ASSERT_TRUE(line.Expect(1, m));

    line.Send(LimiterMessage::Make({Cmd::Reset}));
    // Reset is answered with a single raw ACK byte rather than a frame.
    ASSERT_EQ(line.ExpectByte(), ACK);
    // As the server does: the port closed and opened again at the bootloader's rate.
    line.Close();
    ASSERT_TRUE(line.Open(sim.Pty(), 57600));
    line.Write(QByteArray(1, char(0xF0)));
    // The bootloader answers 0xF0 with 0xFA.
    ASSERT_EQ(line.ExpectByte(), 0xFA);
    const uint8_t body[10] = {0x00, 0x04, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34};
    QByteArray block =
        QByteArray(1, char(0xF1)) + QByteArray(reinterpret_cast<const char*>(body), 10);
    // A block with an inverted checksum gets 0xFB and is counted as refused. The same block with
    // the right checksum gets 0xFC, which gives the "blocks 1 refused 1" that status reports.
    line.Write(block + char(Bootloader::BlockChecksum(body) ^ 0xFF));
    EXPECT_EQ(line.ExpectByte(), 0xFB);
    line.Write(block + char(Bootloader::BlockChecksum(body)));
    EXPECT_EQ(line.ExpectByte(), 0xFC);
    // 0xF3 ends the upload; the simulator then writes the image file and prints a line that ends
    // in its MD5.
    line.Write(QByteArray(1, char(0xF3)));
    EXPECT_EQ(line.ExpectByte(), 0xFC);
    const QString done = sim.WaitForLine(QStringLiteral("UPLOAD complete"));
    ASSERT_FALSE(done.isNull());

    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 16384);
    // The block's eight data bytes are found at offset 8 of the image file.
    EXPECT_EQ(bytes.mid(8, 8).toHex(), QByteArray("3412341234123412"));
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    EXPECT_TRUE(done.endsWith(QStringLiteral("md5=") + md5)) << done.toStdString();

    // Commands go to the simulator's standard input, and it answers on its own output lines.
    sim.Write("status\n");
    const QString status = sim.WaitForLine(QStringLiteral("bootloader:"));
    EXPECT_TRUE(status.contains(QStringLiteral("uploads 1 blocks 1 refused 1 image-md5 ") + md5))
        << status.toStdString();
    EXPECT_TRUE(sim.Terminate());
}

} // namespace
} // namespace lmt::sim::test
