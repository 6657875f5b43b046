/*
 * Tests CommandLink over a FakeSerialLine: AwaitReply waits for one reply of a given kind, stores
 * what it decodes through the ReplyTargets and reports success or failure with ReplyFinished,
 * while SendPaced writes a command one character at a time. The fixture opens the line, wires the
 * link to it and spies on ReplyFinished from the start, so Result also sees a finish that came
 * before it began waiting.
 */
#include "Replies.h"

#include <Wait.h>
#include <core/CommandLink.h>

#include <support/FakeSerialLine.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lmt::config;
using lmt::test67::BadFramed;
using lmt::test67::Framed;
using lmt::test67::IdentBody;

namespace {

struct Fixture {
    lmt::FakeSerialLine line;
    CommandLink link{line};
    DeviceInfo device;
    DeviceTable table{};
    DeviceClock clock;
    QSignalSpy finished{&link, &CommandLink::ReplyFinished};

    Fixture() { line.Open(QStringLiteral("fake"), 300); }
    ReplyTargets Targets() { return {&device, &table, &clock, {}, {}, {}}; }
    // The result of the awaited reply, or nothing when none came in `ms`.
    std::optional<bool> Result(int ms) {
        if (finished.isEmpty() && !lmt::WaitForSignal(&link, &CommandLink::ReplyFinished, ms))
            return std::nullopt;
        // The first argument of the first ReplyFinished emission is the success flag.
        return finished.first().first().toBool();
    }
};

} // namespace

TEST(CommandLink, ReplyBegunBeforeTheTimeoutIsReadToItsEnd) {
    Fixture f;
    const QByteArray reply = Framed(IdentBody("LUMOR LMT6RX/7RX  V", '4'));
    QElapsedTimer t;
    t.start();
    f.link.AwaitReply(ReplyKind::Identification, f.Targets(), 1000);
    QTimer::singleShot(900, [&] { f.line.Feed(reply.left(10)); });
    // The rest arrives 200 ms after the 1000 ms time-out, yet the reply still counts because it
    // began at 900 ms.
    QTimer::singleShot(1200, [&] { f.line.Feed(reply.mid(10)); }); // after the time-out
    EXPECT_EQ(f.Result(4000), std::optional<bool>(true));
    EXPECT_GE(t.elapsed(), 1200);
    EXPECT_EQ(f.device.Status, 4);
}

TEST(CommandLink, SilenceFailsSoonAfterTheTimeout) {
    Fixture f;
    QElapsedTimer t;
    t.start();
    f.link.AwaitReply(ReplyKind::Ack, f.Targets(), 1000);
    EXPECT_EQ(f.Result(4000), std::optional<bool>(false));
    // The wait ends at the first read window that closes after the time-out.
    EXPECT_GE(t.elapsed(), 1000);
    // Allows the 550 ms of a read window still open at the time-out plus 300 ms of margin.
    EXPECT_LT(t.elapsed(), 1000 + 550 + 300);
}

TEST(CommandLink, SecondReplyCountsWhenTheFirstIsBad) {
    Fixture f;
    f.link.AwaitReply(ReplyKind::Date, f.Targets(), 1000);
    QTimer::singleShot(
        50, [&] { f.line.Feed(BadFramed(":D1050101000000") + Framed(":D2060202010101")); });
    EXPECT_EQ(f.Result(4000), std::optional<bool>(true));
    EXPECT_EQ(f.clock.Year, 2006);
}

TEST(CommandLink, NoiseDoesNotKeepTheWaitAlive) {
    Fixture f;
    QTimer noise;
    QObject::connect(&noise, &QTimer::timeout, [&] { f.line.Feed("xyz"); });
    noise.start(20);
    f.link.AwaitReply(ReplyKind::Table, f.Targets(), 300);
    // Bytes every 20 ms that never form a reply do not stretch the 300 ms wait, so it ends in
    // failure.
    EXPECT_EQ(f.Result(3000), std::optional<bool>(false));
}

TEST(CommandLink, PacedSendKeepsToTheLineRate) {
    Fixture f;
    f.link.SetTiming({550, 3000}); // 3.33 ms a character
    const QByteArray command(60, 'x');
    QSignalSpy sent(&f.link, &CommandLink::CharacterSent);
    QElapsedTimer t;
    t.start();
    f.link.SendPaced(command);
    ASSERT_TRUE(lmt::WaitForSignal(&f.link, &CommandLink::SendFinished, 3000));
    // 60 characters at 3.33 ms each is about 200 ms; 199 leaves room for rounding of the elapsed
    // milliseconds.
    EXPECT_GE(t.elapsed(), 199); // 60 characters of 3.33 ms
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(sent.count(), 60);
    EXPECT_EQ(f.line.Written(), command);
}

TEST(CommandLink, UnpluggedLineEndsTheWait) {
    Fixture f;
    f.link.AwaitReply(ReplyKind::Ack, f.Targets(), 5000);
    QTimer::singleShot(20, [&] { f.line.Unplug(); });
    // The lost line ends the 5000 ms wait with failure, well inside the 2000 ms the test allows.
    EXPECT_EQ(f.Result(2000), std::optional<bool>(false));
}
