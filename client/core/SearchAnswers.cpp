/*
 * Accepts only the exact "Hello!" payload from a sender with an IPv4 form, offering each address
 * once until MaxOffers are reached.
 */
#include <core/SearchAnswers.h>

namespace lmt::client {

void SearchAnswers::Reset() {
    offered_.clear();
}

std::optional<QString> SearchAnswers::Take(const QByteArray& data, const QHostAddress& sender) {
    if (Exhausted() || data != Answer)
        return std::nullopt;
    bool ok = false;
    // The set is keyed on the numeric address, so two spellings of one host count once.
    const quint32 ip = sender.toIPv4Address(&ok);
    if (!ok || offered_.contains(ip))
        return std::nullopt;
    offered_.insert(ip);
    return QHostAddress(ip).toString();
}

} // namespace lmt::client
