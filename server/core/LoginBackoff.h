#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace lmt::server {

// Failed guesses at the server's secrets (the master word in the handshake,
// the passwords of the password line) per remote address, across
// connections. The first few failures cost nothing; after them every further
// guess from that address waits a growing delay before it is judged. An
// address is forgotten some time after its last failure, and the table holds
// a bounded number of addresses (the oldest failure goes first).
class LoginBackoff {
public:
    struct Policy {
        int freeFailures = 3;
        qint64 firstDelayMs = 1000; // after the free failures; doubles with each further one
        qint64 maxDelayMs = 30000;
        qint64 forgetAfterMs = 15 * 60 * 1000;
        int maxAddresses = 1024;
    };
    using MonotonicMs = std::function<qint64()>;

    LoginBackoff();
    explicit LoginBackoff(Policy policy, MonotonicMs now = {});

    // How long the address must still wait before its next guess is judged (0: now).
    qint64 DelayMs(const QString& address);
    // A guess from the address was wrong.
    void Failed(const QString& address);

    int Failures(const QString& address) const;
    int Addresses() const { return int(table_.size()); }
    const Policy& Limits() const { return policy_; }

private:
    struct Entry {
        int failures = 0;
        qint64 lastFailure = 0;
    };
    void Forget(qint64 now);
    qint64 DelayAfter(int failures) const;

    Policy policy_;
    MonotonicMs now_;
    QHash<QString, Entry> table_;
};

} // namespace lmt::server
