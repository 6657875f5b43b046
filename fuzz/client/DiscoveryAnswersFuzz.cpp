// The client's side of the broadcast search on arbitrary datagrams: only
// "Hello!" is offered, each sender once, and no more than MaxOffers in one
// search, whatever arrives and from however many senders. Each datagram is
// a length byte (its top bit: the answer text instead of bytes), four
// address bytes and the bytes.
#include <core/SearchAnswers.h>

#include <QSet>

#include <cstdlib>

namespace {
using lmt::client::SearchAnswers;

void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SearchAnswers answers;
    QSet<QString> offered;
    size_t pos = 0;
    auto byte = [&] { return pos < size ? data[pos++] : uint8_t(0); };
    while (pos < size) {
        const uint8_t head = byte();
        quint32 ip = 0;
        for (int i = 0; i < 4; ++i)
            ip = ip << 8 | byte();
        QByteArray datagram;
        if (head & 0x80) {
            datagram = SearchAnswers::Answer;
        } else {
            for (int i = 0; i < (head & 0x7F) && pos < size; ++i)
                datagram.append(char(byte()));
        }
        // Now and then a sender that is no IPv4 address.
        const QHostAddress sender = (head & 0x40) && !(head & 0x80)
                                        ? QHostAddress(QHostAddress::LocalHostIPv6)
                                        : QHostAddress(ip);
        const auto address = answers.Take(datagram, sender);
        if (!address)
            continue;
        Check(datagram == SearchAnswers::Answer);
        Check(*address == QHostAddress(ip).toString());
        Check(!offered.contains(*address));
        offered.insert(*address);
        Check(offered.size() <= SearchAnswers::MaxOffers);
    }
    Check(answers.Offered() == offered.size());
    return 0;
}
