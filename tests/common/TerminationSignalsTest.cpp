#include "TerminationSignals.h"

#include "Wait.h"

#include <QList>

#include <csignal>

#include <gtest/gtest.h>

using namespace lmt;

namespace {

void (*CurrentHandler(int sig))(int) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

} // namespace

// Both signals arrive on the event loop, in order, once each; not inside raise().
TEST(TerminationSignals, DeliversEachSignalOnTheEventLoop) {
    TerminationSignals stop;
    ASSERT_TRUE(stop.Installed());
    QList<int> got;
    QObject::connect(&stop, &TerminationSignals::Requested, [&](int s) { got << s; });
    std::raise(SIGTERM);
    std::raise(SIGINT);
    EXPECT_TRUE(got.isEmpty());
    ASSERT_TRUE(WaitForSignal(&stop, &TerminationSignals::Requested, 3000,
                              [&] { return got.size() == 2; }));
    EXPECT_EQ(got, (QList<int>{SIGTERM, SIGINT}));
}

// One owner at a time; the handlers in place before come back afterwards, and
// a later instance installs again.
TEST(TerminationSignals, OneOwnerAndHandlersPutBack) {
    const auto termBefore = CurrentHandler(SIGTERM);
    const auto intBefore = CurrentHandler(SIGINT);
    {
        TerminationSignals first;
        ASSERT_TRUE(first.Installed());
        EXPECT_NE(CurrentHandler(SIGTERM), termBefore);
        TerminationSignals second;
        EXPECT_FALSE(second.Installed());
    }
    EXPECT_EQ(CurrentHandler(SIGTERM), termBefore);
    EXPECT_EQ(CurrentHandler(SIGINT), intBefore);

    TerminationSignals again;
    ASSERT_TRUE(again.Installed());
    bool got = false;
    QObject::connect(&again, &TerminationSignals::Requested, [&](int s) { got = s == SIGTERM; });
    std::raise(SIGTERM);
    EXPECT_TRUE(WaitForSignal(&again, &TerminationSignals::Requested, 3000));
    EXPECT_TRUE(got);
}
