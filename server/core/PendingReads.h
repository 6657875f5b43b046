#pragma once

#include "LimiterMessage.h"
#include <core/SlotTables.h>

#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <optional>

namespace lmt::server {

// The read requests (88, 9B) that went to the device and whose answers (89,
// 9C) have not come back. An answer repeats its request's count, bank and
// address, so it belongs to the oldest outstanding read with the same ones:
// reads of several clients may be in flight at once and every answer still
// reaches the client that asked. A status request (85) counts as a read of
// the status: its report (86) answers the oldest status request still due.
// Requester 0 is the server's own read.
class PendingReads {
public:
    static constexpr size_t MaxEntries = 32;

    // An entry older than `answerWindowMs` has had every chance to be
    // answered (its transmissions and the device's) and is forgotten.
    explicit PendingReads(int answerWindowMs) : windowMs_(answerWindowMs) {}

    // Notes a read that went out. When the list is full its oldest entry
    // makes room; true then.
    bool Sent(const LimiterMessage& request, ClientId requester, qint64 nowMs);
    // The requester of the oldest outstanding read this answer belongs to,
    // taken off the list; nothing when no read matches.
    std::optional<ClientId> Answered(const LimiterMessage& answer, qint64 nowMs);
    void Clear() { entries_.clear(); }
    size_t Size() const { return entries_.size(); }

    static bool IsRead(const LimiterMessage& m);
    static bool IsReadAnswer(const LimiterMessage& m);

private:
    struct Entry {
        uint8_t answer; // the command that answers it
        uint8_t count, bank, high, low;
        ClientId requester;
        qint64 sentMs;
    };
    void Expire(qint64 nowMs);

    std::deque<Entry> entries_;
    int windowMs_;
};

} // namespace lmt::server
