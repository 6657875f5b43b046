#include "HexImage.h"

#include <gtest/gtest.h>

using namespace lmt;

TEST(HexASCToDec, Digits) {
    EXPECT_EQ(HexASCToDec("00"), 0);
    EXPECT_EQ(HexASCToDec("FF"), 255);
    EXPECT_EQ(HexASCToDec("ff"), -1);
}
