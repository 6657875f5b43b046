/*
 * Tests LinkPeer, the device side of the frame link, with a FaultInjector seeded with 3 and a
 * FrameReader that decodes each Output chunk back into frames. Send queues frames and puts only
 * one on the line at a time. Feed takes the client's ACK and NACK bytes as well as incoming
 * frames. A frame is sent again on time-out or NACK until it is acknowledged or its transmission
 * count runs out. The timing triple gives the resend time in ms and the transmission count; its
 * third value is the gap that FrameCutOffByTheGapIsForgotten sets to 10 ms.
 */
#include <lmt9/LinkPeer.h>

#include "Wait.h"

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

// The device's own frames: one at a time, again after 500 ms (here 20 ms)
// or at once on NACK, three transmissions at most.
class LinkPeerTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so faults exists before link is given it. Each
    // Output chunk is decoded at once, and only events of kind Frame are kept in frames.
    LinkPeerTest() : link(faults) {
        link.SetTiming({20, 3, 100});
        QObject::connect(&link, &LinkPeer::Output, [this](const QByteArray& b) {
            std::vector<FrameEvent> events;
            reader.Feed(b, events);
            for (const FrameEvent& e : events)
                if (e.kind == FrameEvent::Kind::Frame)
                    frames.push_back(e.message);
        });
    }
    // Returns true as soon as n frames have arrived, or false after the timeout.
    bool WaitForFrames(size_t n, int timeoutMs = 2000) {
        return WaitForSignal(&link, &LinkPeer::Output, timeoutMs,
                             [&] { return frames.size() >= n; });
    }
    FaultInjector faults{3};
    LinkPeer link;
    FrameReader reader{[] { return true; }};
    std::vector<LimiterMessage> frames;
};

TEST_F(LinkPeerTest, UnacknowledgedFrameIsSentThreeTimesThenGivenUp) {
    const auto first = LimiterMessage::Make({0x8A});
    const auto second = LimiterMessage::Make({0x84, 2, 1, 7, 0});
    link.Send(first);
    link.Send(second);
    // Only the first frame goes out at once; the second waits behind it.
    ASSERT_EQ(frames.size(), 1u);
    // After the third transmission is given up, the next frame goes out.
    ASSERT_TRUE(WaitForFrames(4));
    EXPECT_EQ(frames[0], first);
    EXPECT_EQ(frames[1], first);
    EXPECT_EQ(frames[2], first);
    EXPECT_EQ(frames[3], second);
    // One frame sent three times makes two resends and one give-up. The second frame is then in
    // flight, so the ACK below settles it.
    EXPECT_EQ(link.Statistics().givenUp, 1);
    EXPECT_EQ(link.Statistics().resends, 2);
    link.Feed(QByteArray(1, char(ACK)));
    EXPECT_FALSE(link.Busy());
}

TEST_F(LinkPeerTest, AckReleasesTheNextFrameAndNackResendsAtOnce) {
    link.SetTiming({5000, 3, 100}); // no time-out in this test
    link.Send(LimiterMessage::Make({0x8A}));
    link.Send(LimiterMessage::Make({0x86, 0, 0, 192, 186, 184, 35, 0}));
    ASSERT_EQ(frames.size(), 1u);
    // The resend on NACK happens inside Feed, so the frame count has already grown when Feed
    // returns.
    link.Feed(QByteArray(1, char(NACK)));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].Command(), 0x8A);
    link.Feed(QByteArray(1, char(ACK)));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].Command(), 0x86);
    link.Feed(QByteArray(1, char(ACK)));
    EXPECT_FALSE(link.Busy());
    // A stray ACK with nothing in flight changes nothing.
    link.Feed(QByteArray(1, char(ACK)));
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(LinkPeerTest, CorruptedFrameFailsItsCrcAndIsSentAgain) {
    // With corruption certain, the single transmission reaches the check reader with a bad CRC.
    // The fixture's reader drops it, so frames stays empty until the clean resend after the NACK.
    faults.SetCorruptProbability(1.0);
    link.SetTiming({5000, 3, 100});
    QByteArray raw;
    QObject::connect(&link, &LinkPeer::Output, [&](const QByteArray& b) { raw += b; });
    link.Send(LimiterMessage::Make({0x89, 1, 1, 0, 0, 100}));
    std::vector<FrameEvent> events;
    FrameReader check([] { return true; });
    check.Feed(raw, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FrameEvent::Kind::BadCrc);
    faults.SetCorruptProbability(0.0);
    link.Feed(QByteArray(1, char(NACK)));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], LimiterMessage::Make({0x89, 1, 1, 0, 0, 100}));
}

TEST_F(LinkPeerTest, DroppedFramesFollowTheSeed) {
    // Drops depend only on the seed: the same seed repeats its pattern of 32, another seed gives a
    // different one, and with probability 0.5 both outcomes appear.
    auto pattern = [](uint32_t seed) {
        FaultInjector f(seed);
        f.SetDropProbability(0.5);
        std::string s;
        for (int i = 0; i < 32; ++i)
            s += f.Drop() ? 'x' : '.';
        return s;
    };
    EXPECT_EQ(pattern(5), pattern(5));
    EXPECT_NE(pattern(5), pattern(6));
    const std::string p = pattern(5);
    EXPECT_NE(p.find('x'), std::string::npos);
    EXPECT_NE(p.find('.'), std::string::npos);
}

TEST_F(LinkPeerTest, FrameCutOffByTheGapIsForgotten) {
    link.SetTiming({5000, 3, 10});
    const QByteArray frame = EncodeFrame(LimiterMessage::Make({0x8A}));
    std::vector<LimiterMessage> received;
    QObject::connect(&link, &LinkPeer::Received,
                     [&](const LimiterMessage& m) { received.push_back(m); });
    // Three bytes followed by a 60 ms pause, longer than the 10 ms gap, count as one incoming
    // fault; the full frame fed after it is then received whole.
    link.Feed(frame.left(3));
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(60);
    ASSERT_TRUE(WaitForSignal(&pause, &QTimer::timeout, 1000));
    EXPECT_EQ(link.Statistics().faultsIn, 1);
    link.Feed(frame);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Command(), 0x8A);
}

} // namespace
} // namespace lmt::sim::test
