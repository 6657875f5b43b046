/*
 * Tests LoginBackoff against a fake clock. Rig keeps a millisecond counter that the backoff reads
 * through a lambda, so tests move time by changing now instead of sleeping.
 */
#include <core/LoginBackoff.h>

#include <gtest/gtest.h>

using lmt::server::LoginBackoff;

namespace {
struct Rig {
    qint64 now = 1000;
    LoginBackoff backoff;
    explicit Rig(LoginBackoff::Policy policy = LoginBackoff::Policy())
        : backoff(policy, [this] { return now; }) {}
};
} // namespace

TEST(LoginBackoff, FreeFailuresThenADelayThatDoublesUpToItsCap) {
    Rig rig;
    const QString a = QStringLiteral("192.168.1.20");
    // Delay before the next guess after the n-th failure.
    const qint64 expected[] = {0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (qint64 delay : expected) {
        rig.backoff.Failed(a);
        EXPECT_EQ(rig.backoff.DelayMs(a), delay) << rig.backoff.Failures(a);
    }
    // Nine failures leave a 30000 ms delay; 10000 ms later 20000 ms remain, so the delay counts
    // down from the last failure.
    rig.now += 10000;
    EXPECT_EQ(rig.backoff.DelayMs(a), 20000);
    // Another address is not held by it.
    EXPECT_EQ(rig.backoff.DelayMs(QStringLiteral("192.168.1.21")), 0);
}

TEST(LoginBackoff, AnAddressIsForgottenAfterAQuietWhile) {
    Rig rig;
    const QString a = QStringLiteral("10.0.0.1");
    for (int i = 0; i < 6; ++i)
        rig.backoff.Failed(a);
    rig.now += rig.backoff.Limits().forgetAfterMs;
    EXPECT_EQ(rig.backoff.Failures(a), 0);
    rig.backoff.Failed(a);
    EXPECT_EQ(rig.backoff.DelayMs(a), 0);
}

TEST(LoginBackoff, TheTableStaysBoundedAndDropsTheOldestFailureFirst) {
    LoginBackoff::Policy policy;
    policy.maxAddresses = 4;
    policy.freeFailures = 0;
    Rig rig(policy);
    for (int i = 0; i < 100; ++i) {
        rig.backoff.Failed(QStringLiteral("10.0.0.%1").arg(i));
        // Each failure gets its own time, so the oldest one is unambiguous when the four-entry
        // table evicts.
        rig.now += 1;
        EXPECT_LE(rig.backoff.Addresses(), 4);
    }
    EXPECT_EQ(rig.backoff.Failures(QStringLiteral("10.0.0.99")), 1);
    EXPECT_EQ(rig.backoff.Failures(QStringLiteral("10.0.0.0")), 0);
}
