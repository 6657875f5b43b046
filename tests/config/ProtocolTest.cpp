/*
 * Checks the protocol helpers: the fixed command frames with their checksums, the checksum rule,
 * the decoding of two-character pairs and the number texts.
 */
#include <core/Protocol.h>

#include <gtest/gtest.h>

using namespace lmt::config;

TEST(Protocol, FixedCommandsCarryTheirChecksums) {
    struct Case {
        const char* body;
        const char* full;
    } cases[] = {{":I", IdentifyCommand},
                 {":RT", ReadTableCommand},
                 {":RD", ReadDateCommand},
                 {":OK", AckReply}};
    for (const Case& c : cases)
        EXPECT_EQ(WithChecksum(c.body), QByteArray(c.full)) << c.body;
}

TEST(Protocol, ChecksumBringsTheSumToZero) {
    const QByteArray frame = ":WD1250601120000";
    // Adding every frame byte to the checksum must give a multiple of 256; the empty frame has
    // checksum 0.
    unsigned sum = Checksum(frame);
    for (char c : frame)
        sum += std::uint8_t(c);
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_EQ(Checksum(""), 0);
}

TEST(Protocol, PairDecoding) {
    struct Case {
        const char pair[3];
        int decimal;
        int hex;
    } cases[] = {
        {"00", 0, 0},    {"07", 7, 7},    {"99", 99, 153},  {"A5", 105, 165}, {"G5", 5, 5},
        {"7d", 70, 112}, {"7D", 83, 125}, {"FF", 165, 255}, {" 9", 9, 9},     {"9:", 90, 144},
    };
    // Each character counts 0 to 9 for digits and 10 to 15 for upper-case A to F, anything else 0;
    // the decimal reading is first*10+second and the hex reading first*16+second, so "A5" gives
    // 105 and 165, and "7d" gives 70 and 112.
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeDecimalPair(c.pair[0], c.pair[1]), c.decimal) << c.pair;
        EXPECT_EQ(DecodeHexPair(c.pair[0], c.pair[1]), c.hex) << c.pair;
    }
}

TEST(Protocol, NumberTexts) {
    EXPECT_EQ(DigToBCD(0), "00");
    EXPECT_EQ(DigToBCD(7), "07");
    EXPECT_EQ(DigToBCD(45), "45");
    EXPECT_EQ(DigToBCD(100), "100"); // does not fit: three characters
    EXPECT_EQ(DigToBCD(13, 1), "3");
    EXPECT_EQ(DigToHEX(0x37), "37");
    EXPECT_EQ(DigToHEX(0xAB), "AB");
    EXPECT_EQ(DigToHEX(0), "00");
}
