/*
 * Counts wrong guesses per address and turns the count into a wait. Failed records each failure at
 * the time given by the clock, and DelayMs measures the remaining wait from the last failure. When
 * a new address arrives at a full table, Forget makes room for it.
 */
#include "LoginBackoff.h"

#include <QElapsedTimer>

#include <algorithm>

namespace lmt::server {

LoginBackoff::LoginBackoff() : LoginBackoff(Policy{}) {}

LoginBackoff::LoginBackoff(Policy policy, MonotonicMs now) : policy_(policy), now_(std::move(now)) {
    // Without an injected clock a running QElapsedTimer is used; the shared_ptr lets the lambda be
    // copied inside std::function.
    if (!now_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        now_ = [timer] { return timer->elapsed(); };
    }
}

// With the default policy, 2 failures give 0, 3 give 1000 ms, 4 give 2000 ms, and 8 would give
// 32000 but are capped to 30000.
qint64 LoginBackoff::DelayAfter(int failures) const {
    const int over = failures - policy_.freeFailures;
    if (over < 0)
        return 0;
    // Doubling stops at the cap long before the shift could overflow.
    qint64 delay = policy_.firstDelayMs;
    for (int i = 0; i < over && delay < policy_.maxDelayMs; ++i)
        delay *= 2;
    return std::min(delay, policy_.maxDelayMs);
}

qint64 LoginBackoff::DelayMs(const QString& address) {
    const auto it = table_.constFind(address);
    if (it == table_.constEnd())
        return 0;
    // With the default policy no staleness check is needed here: any wait ends long before its
    // entry goes stale.
    const qint64 until = it->lastFailure + DelayAfter(it->failures);
    return std::max<qint64>(0, until - now_());
}

void LoginBackoff::Failed(const QString& address) {
    const qint64 now = now_();
    auto it = table_.find(address);
    if (it == table_.end()) {
        if (table_.size() >= policy_.maxAddresses)
            Forget(now);
        it = table_.insert(address, Entry{});
    } else if (now - it->lastFailure >= policy_.forgetAfterMs) {
        it->failures = 0;
    }
    ++it->failures;
    it->lastFailure = now;
}

int LoginBackoff::Failures(const QString& address) const {
    const auto it = table_.constFind(address);
    if (it == table_.constEnd() || now_() - it->lastFailure >= policy_.forgetAfterMs)
        return 0;
    return it->failures;
}

void LoginBackoff::Forget(qint64 now) {
    for (auto it = table_.begin(); it != table_.end();)
        it = now - it->lastFailure >= policy_.forgetAfterMs ? table_.erase(it) : std::next(it);
    // Dropping the stale entries may have made room; if it did not, the entry with the oldest last
    // failure goes.
    if (table_.size() < policy_.maxAddresses)
        return;
    auto oldest =
        std::min_element(table_.begin(), table_.end(), [](const Entry& a, const Entry& b) {
            return a.lastFailure < b.lastFailure;
        });
    table_.erase(oldest);
}

} // namespace lmt::server
