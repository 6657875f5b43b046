#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QSet>
#include <QString>

#include <optional>

namespace lmt::client {

// What one broadcast search makes of the datagrams that come back: only
// "Hello!" from an IPv4 sender is an answer, each address is offered once,
// and no more than MaxOffers are offered at all, so a flood of answers (or
// of forged senders) cannot bury the user in questions.
class SearchAnswers {
public:
    static constexpr const char* Answer = "Hello!";
    static constexpr int MaxOffers = 5;

    void Reset();
    // The address to offer the user for this datagram, or nothing: not an
    // answer, an address offered before, or the search has offered enough.
    std::optional<QString> Take(const QByteArray& data, const QHostAddress& sender);
    int Offered() const { return int(offered_.size()); }
    bool Exhausted() const { return Offered() >= MaxOffers; }

private:
    QSet<quint32> offered_;
};

} // namespace lmt::client
