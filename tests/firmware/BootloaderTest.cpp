/*
 * Checks the bootloader's block message for a FirmwareImage, its limits on the block index, and
 * which blocks count as erased.
 */
#include <core/firmware/Bootloader.h>

#include <gtest/gtest.h>

using namespace lmt;

TEST(BlockMessage, Layout) {
    FirmwareImage image;
    for (int k = 4; k < 8; ++k)
        image.Words[size_t(k)] = 0x1234;
    // Block 1, all four words 1234: checksum FF - 1C = E3.
    EXPECT_EQ(boot::BlockMessage(image, 1).toHex(' ').toUpper(),
              "F1 00 04 12 34 12 34 12 34 12 34 E3");

    image.Words[7932] = 0x3ABC;
    // The last block carries 1E FC, the address of word 7932. Its untouched words go out as 3F FF,
    // and block indexes outside the valid range give an empty message.
    const QByteArray last = boot::BlockMessage(image, ImageBlocks - 1);
    EXPECT_EQ(last.toHex(' ').toUpper(), "F1 1E FC 3A BC 3F FF 3F FF 3F FF 35");
    EXPECT_TRUE(boot::BlockMessage(image, ImageBlocks).isEmpty());
    EXPECT_TRUE(boot::BlockMessage(image, -1).isEmpty());
}

TEST(FirmwareImage, ErasedBlocks) {
    FirmwareImage image;
    // A default image counts as fully erased; word 7936 lies beyond the words sent.
    EXPECT_EQ(image.BlocksToSend(), 0);
    image.Words[7] = 0;    // block 1, last word
    image.Words[7936] = 0; // beyond what is sent
    EXPECT_FALSE(image.BlockErased(1));
    EXPECT_TRUE(image.BlockErased(2));
    EXPECT_EQ(image.BlocksToSend(), 1);
}
