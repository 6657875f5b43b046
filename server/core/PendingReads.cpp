/*
 * Matches device answers to the reads that caused them. Sent appends one entry per read, holding
 * its answer command and the bytes the answer repeats. Answered scans from the front, so the
 * oldest matching entry wins. Both methods call Expire first, which relies on entries being
 * appended in time order.
 */
#include "PendingReads.h"

#include "Commands.h"

namespace lmt::server {

bool PendingReads::IsRead(const LimiterMessage& m) {
    if (m.Command() == Cmd::RequestStatus)
        return m.Length >= 1;
    return (m.Command() == Cmd::Read || m.Command() == Cmd::DisplayRead) && m.Length >= 5;
}

bool PendingReads::IsReadAnswer(const LimiterMessage& m) {
    return m.Command() == Cmd::ReadAnswer || m.Command() == Cmd::DisplayReadAnswer ||
           m.Command() == Cmd::SystemStatus;
}

void PendingReads::Expire(qint64 nowMs) {
    // Entries are appended with the current time, so the front is the oldest and expiring stops at
    // the first entry still inside the window.
    while (!entries_.empty() && nowMs - entries_.front().sentMs > windowMs_)
        entries_.pop_front();
}

bool PendingReads::Sent(const LimiterMessage& request, ClientId requester, qint64 nowMs) {
    if (!IsRead(request))
        return false;
    Expire(nowMs);
    bool evicted = false;
    // A full list drops its oldest entry, and the caller learns of it from the true return.
    if (entries_.size() >= MaxEntries) {
        entries_.pop_front();
        evicted = true;
    }
    if (request.Command() == Cmd::RequestStatus) {
        // A status report carries nothing of its request: the oldest is answered.
        entries_.push_back({Cmd::SystemStatus, 0, 0, 0, 0, requester, nowMs});
        return evicted;
    }
    const uint8_t answer =
        request.Command() == Cmd::Read ? Cmd::ReadAnswer : Cmd::DisplayReadAnswer;
    entries_.push_back({answer, request.Data[2], request.Data[3], request.Data[4], request.Data[5],
                        requester, nowMs});
    return evicted;
}

std::optional<ClientId> PendingReads::Answered(const LimiterMessage& answer, qint64 nowMs) {
    Expire(nowMs);
    const bool status = answer.Command() == Cmd::SystemStatus;
    // A read answer must carry the bytes that are compared; a status report needs none.
    if (!IsReadAnswer(answer) || (!status && answer.Length < 5))
        return std::nullopt;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->answer == answer.Command() &&
            (status || (it->count == answer.Data[2] && it->bank == answer.Data[3] &&
                        it->high == answer.Data[4] && it->low == answer.Data[5]))) {
            const ClientId requester = it->requester;
            entries_.erase(it);
            return requester;
        }
    }
    return std::nullopt;
}

} // namespace lmt::server
