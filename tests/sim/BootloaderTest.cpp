/*
 * Feeds raw bytes to the simulated bootloader and checks its one-byte answers. After Enter, a 0xF0
 * probe gets 0xFA. Each 12-byte block (0xF1, a big-endian word address, four big-endian words, a
 * checksum) gets 0xFC if accepted or 0xFB if refused. A final 0xF3 gets 0xFC, emits Left and
 * deactivates the bootloader. The fixture collects each Output into out, and Exchange clears it
 * first, so each call returns only that feed's reply. The last test runs the same exchange through
 * the limiter simulator after its reset command.
 */
#include "SimHarness.h"
#include <lmt9/Bootloader.h>

#include "Commands.h"
#include "Wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

// The address counts 16-bit words, four per block. For example, index 1 gives address 4 (bytes 00
// 04), and index 1983 gives 7932, so its words land at Image()[7932..7935].
QByteArray Block(int index, uint16_t w0, uint16_t w1, uint16_t w2, uint16_t w3) {
    const int address = 4 * index;
    uint8_t body[10] = {uint8_t(address >> 8), uint8_t(address), uint8_t(w0 >> 8), uint8_t(w0),
                        uint8_t(w1 >> 8),      uint8_t(w1),      uint8_t(w2 >> 8), uint8_t(w2),
                        uint8_t(w3 >> 8),      uint8_t(w3)};
    QByteArray b(1, char(0xF1));
    b.append(reinterpret_cast<const char*>(body), 10);
    b.append(char(Bootloader::BlockChecksum(body)));
    return b;
}

class BootloaderTest : public ::testing::Test {
protected:
    BootloaderTest() {
        QObject::connect(&boot, &Bootloader::Output, [this](const QByteArray& b) { out += b; });
        boot.SetTiming({1000, 1000, 200});
    }
    QByteArray Exchange(const QByteArray& bytes) {
        out.clear();
        boot.Feed(bytes);
        return out;
    }
    Bootloader boot;
    QByteArray out;
};

TEST_F(BootloaderTest, ChecksumOfTheDocumentedBlock) {
    // Block 1 with four words 1234: F1 00 04 12 34 12 34 12 34 12 34 E3.
    EXPECT_EQ(Block(1, 0x1234, 0x1234, 0x1234, 0x1234).toHex(' '),
              QByteArray("f1 00 04 12 34 12 34 12 34 12 34 e3"));
}

TEST_F(BootloaderTest, BlocksAreCheckedAndStored) {
    boot.Enter();
    // Bytes sent before the probe get no answer at all.
    EXPECT_EQ(Exchange(Block(1, 0, 0, 0, 0).left(5)), QByteArray()); // no probe yet: ignored
    EXPECT_EQ(Exchange(QByteArray(1, char(0xF0))).toHex(), "fa");

    struct Case {
        const char* name;
        QByteArray block;
        const char* answer;
    };
    QByteArray badSum = Block(2, 0x0102, 0x0304, 0x0506, 0x0708);
    // Flips the lowest bit of the checksum byte, which is the block's twelfth byte.
    badSum[11] = char(badSum[11] ^ 0x01);
    const Case cases[] = {
        {"good", Block(1, 0x1234, 0x1234, 0x1234, 0x1234), "fc"},
        {"bad checksum", badSum, "fb"},
        {"last block before the bootloader", Block(1983, 0x3FFE, 0x0001, 0x2000, 0x0ABC), "fc"},
        {"bootloader's own words", Block(1984, 1, 2, 3, 4), "fb"},
        {"words with address bytes >= F8", Block(0x3E, 0x00F8, 0x00FC, 0x00FF, 0x00F1), "fc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Exchange(c.block).toHex(), QByteArray(c.answer));
    }
    // Three blocks are accepted: the good one, the one just below the bootloader, and the one with
    // F8-like bytes. Block 2 (bad checksum) and block 1984 are refused, so word 8 keeps the erased
    // value 0x3FFF.
    EXPECT_EQ(boot.CurrentState(), Bootloader::State::Programming);
    EXPECT_EQ(boot.Image()[4], 0x1234);
    EXPECT_EQ(boot.Image()[8], 0x3FFF); // refused block left erased
    EXPECT_EQ(boot.Image()[7932], 0x3FFE);
    EXPECT_EQ(boot.Image()[7935], 0x0ABC);
    // Block 0x3E starts at word 0xF8. Data bytes equal to the answer codes are stored as data.
    EXPECT_EQ(boot.Image()[0xF8], 0x00F8);
    EXPECT_EQ(boot.BlocksAccepted(), 3);
    EXPECT_EQ(boot.BlocksRefused(), 2);

    bool left = false;
    QObject::connect(&boot, &Bootloader::Left, [&] { left = true; });
    EXPECT_EQ(Exchange(QByteArray(1, char(0xF3))).toHex(), "fc");
    EXPECT_TRUE(left);
    EXPECT_FALSE(boot.Active());
}

TEST_F(BootloaderTest, SplitBlockIsJoinedAndAStalledOneForgotten) {
    boot.SetTiming({1000, 1000, 30});
    boot.Enter();
    Exchange(QByteArray(1, char(0xF0)));
    const QByteArray block = Block(5, 1, 2, 3, 4);
    // Four bytes alone get no reply. The other eight complete the block and it is accepted.
    EXPECT_EQ(Exchange(block.left(4)), QByteArray());
    EXPECT_EQ(Exchange(block.mid(4)).toHex(), "fc");
    // Half a block, then silence: the rest never comes; the next block counts alone.
    Exchange(block.left(6));
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(200);
    ASSERT_TRUE(WaitForSignal(&wait, &QTimer::timeout, 1000));
    EXPECT_EQ(Exchange(Block(6, 5, 6, 7, 8)).toHex(), "fc");
    EXPECT_EQ(boot.Image()[24], 5);
}

TEST_F(BootloaderTest, WindowWithoutProbeHandsBackToTheFirmware) {
    // With no probe after Enter, the bootloader leaves by itself.
    boot.SetTiming({20, 1000, 200});
    boot.Enter();
    ASSERT_TRUE(WaitForSignal(&boot, &Bootloader::Left, 2000));
    EXPECT_FALSE(boot.Active());
}

TEST_F(BootloaderTest, InterruptedUploadStaysInTheBootloader) {
    boot.Enter();
    Exchange(QByteArray(1, char(0xF0)));
    Exchange(Block(0, 1, 2, 3, 4));
    // After power returns halfway through an upload, the bootloader is still active and answers a
    // fresh probe.
    boot.PowerUp(); // power lost halfway
    EXPECT_TRUE(boot.Active());
    EXPECT_EQ(Exchange(QByteArray(1, char(0xF0))).toHex(), "fa");
    EXPECT_EQ(Exchange(QByteArray(1, char(0xF3))).toHex(), "fc");
    EXPECT_FALSE(boot.Active());
}

TEST_F(BootloaderTest, ANewUploadStartsFromAnErasedImage) {
    boot.Enter();
    Exchange(QByteArray(1, char(0xF0)));
    Exchange(Block(0, 1, 2, 3, 4));
    Exchange(QByteArray(1, char(0xF3)));
    boot.Enter();
    Exchange(QByteArray(1, char(0xF0)));
    Exchange(Block(1, 5, 6, 7, 8));
    // Word 0, written in the first upload, is erased again after the second Enter.
    EXPECT_EQ(boot.Image()[0], 0x3FFF);
    EXPECT_EQ(boot.Image()[4], 5);
}

TEST_F(BootloaderTest, ImageFileHoldsTheUploadedWords) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    boot.SetImageFile(path);
    boot.Enter();
    Exchange(QByteArray(1, char(0xF0)));
    Exchange(Block(2, 0x1234, 0x0001, 0x3FFF, 0x2ABC));
    Exchange(QByteArray(1, char(0xF3)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each word is stored in two bytes, low byte first. Block 2 starts at word 8, which is byte
    // 16, so 0x1234 appears as 34 12. Word 0, never written, reads ff 3f.
    ASSERT_EQ(bytes.size(), 2 * Bootloader::Words);
    EXPECT_EQ(bytes.mid(16, 8).toHex(' '), QByteArray("34 12 01 00 ff 3f bc 2a"));
    EXPECT_EQ(bytes.mid(0, 2).toHex(), QByteArray("ff3f"));
    EXPECT_EQ(bytes, boot.ImageBytes());
}

// Through the limiter: 80, then the probe, a block and the end in one stream.
TEST(LimiterBootloader, ResetOpensTheWindowAndTheUploadEnds) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    // The reset command is acknowledged once. The bytes that follow go to the bootloader instead
    // of being read as frames.
    ASSERT_EQ(h.Send(Plain(Cmd::Reset)).acks, 1);
    h.sim->Feed(QByteArray(1, char(0xF0)));
    EXPECT_EQ(h.TakeRaw().toHex(), "fa");
    // The end of the upload and the next frame in one read: the frame is the
    // firmware's again.
    h.sim->Feed(Block(0, 0x2000, 0x2001, 0x2002, 0x2003));
    EXPECT_EQ(h.TakeRaw().toHex(), "fc");
    // 0xF3 and an Alive frame arrive in one send. The bootloader ends, and the frame still gets
    // its ack and its reply.
    const auto r = h.SendBytes(QByteArray(1, char(0xF3)) + EncodeFrame(Plain(Cmd::Alive)));
    EXPECT_EQ(r.acks, 1);
    EXPECT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(h.sim->Boot().Image()[3], 0x2003);
    // The count shows that exactly one upload reached its end.
    EXPECT_EQ(h.sim->Boot().Uploads(), 1);
}

} // namespace
} // namespace lmt::sim::test
