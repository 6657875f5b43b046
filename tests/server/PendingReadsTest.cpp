/*
 * Tests PendingReads, a bounded list of reads sent to the device that records the asking client
 * and the send time. Incoming answers are matched back to that client only within the time window
 * given to the constructor.
 */
#include <core/PendingReads.h>

#include <gtest/gtest.h>

using namespace lmt::server;
using lmt::LimiterMessage;

namespace {
LimiterMessage Read(uint8_t low) {
    return LimiterMessage::Make({0x88, 1, 1, 0x10, low});
}
// The answer repeats the read's bytes after its own command and appends one data byte.
LimiterMessage Answer(uint8_t low) {
    return LimiterMessage::Make({0x89, 1, 1, 0x10, low, 0x42});
}
} // namespace

TEST(PendingReads, BoundedListForgetsTheOldest) {
    PendingReads reads(3000);
    // Fills the list with one read per address; Sent returns false while there is room.
    for (int i = 0; i < int(PendingReads::MaxEntries); ++i)
        EXPECT_FALSE(reads.Sent(Read(uint8_t(i)), ClientId(i + 1), 0));
    EXPECT_TRUE(reads.Sent(Read(0xFF), 99, 0)); // full: the read of address 0 makes room
    EXPECT_EQ(reads.Size(), PendingReads::MaxEntries);
    // The read of address 0 was evicted, so its answer matches nothing, while address 1 still goes
    // to client 2.
    EXPECT_FALSE(reads.Answered(Answer(0), 0).has_value());
    EXPECT_EQ(reads.Answered(Answer(1), 0), ClientId(2));
    EXPECT_EQ(reads.Answered(Answer(0xFF), 0), ClientId(99));
}

TEST(PendingReads, AnswersMatchCommandCountBankAndAddressWithinTheWindow) {
    PendingReads reads(100);
    reads.Sent(LimiterMessage::Make({0x9B, 2, 0, 0, 7}), 5, 0);
    reads.Sent(Read(7), 6, 0);
    EXPECT_FALSE(reads.Answered(LimiterMessage::Make({0x89, 2, 0, 0, 7, 1, 2}), 0)); // not a 9C
    EXPECT_FALSE(reads.Answered(LimiterMessage::Make({0x9C, 1, 0, 0, 7, 1}), 0));    // count
    EXPECT_EQ(reads.Answered(LimiterMessage::Make({0x9C, 2, 0, 0, 7, 1, 2}), 0), ClientId(5));
    EXPECT_FALSE(reads.Answered(LimiterMessage::Make({0x89, 1}), 0)); // too short to tell
    EXPECT_FALSE(reads.Answered(Answer(7), 101));                     // its time is over
    // Matched entries are removed, and the expired one is dropped as well, which leaves the list
    // empty.
    EXPECT_EQ(reads.Size(), 0u);
}

TEST(PendingReads, AStatusReportAnswersTheOldestStatusRequest) {
    PendingReads reads(3000);
    reads.Sent(LimiterMessage::Make({0x85}), 0, 0); // the server's own poll
    reads.Sent(Read(7), 4, 0);
    reads.Sent(LimiterMessage::Make({0x85}), 3, 0);
    const LimiterMessage report = LimiterMessage::Make({0x86, 0, 0, 192, 186, 186, 45, 0});
    // Status reports answer the status requests oldest first and skip the read queued between
    // them, which is still answered later.
    EXPECT_EQ(reads.Answered(report, 0), ClientId(0));
    EXPECT_EQ(reads.Answered(report, 0), ClientId(3));
    EXPECT_FALSE(reads.Answered(report, 0)); // nobody asked for a third
    EXPECT_EQ(reads.Answered(Answer(7), 0), ClientId(4));
}
