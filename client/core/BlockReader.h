#pragma once

#include <core/MemoryBlock.h>
#include <core/MemoryRoutes.h>
#include <core/ReadingData.h>

#include <MemoryMap.h>

#include <QObject>

#include <set>
#include <vector>

namespace lmt::client {

class ClientCore;

// Reads a list of memory blocks through the dispatcher, a few at a time so a
// long list never floods the server's transmit queue, under the no-data
// watchdog: when no answer comes within the watchdog's interval the user is
// asked "Do you want to wait?", and No ends the read. Every block arrives
// once, in whatever order the answers come; the read ends when all are in,
// when the user gives up, or when the connection or the limiter goes away.
class BlockReader : public QObject {
    Q_OBJECT
public:
    enum class Result { Complete, Aborted, Lost };
    static constexpr int Window = 8; // requests in flight at once

    // watchOrder: where the watchdog asks about this read among the dialogs.
    BlockReader(ClientCore& core, int watchOrder, QObject* parent = nullptr);

    void Start(std::vector<mem::Span> reads, int watchdogMs = 8000);
    // Forgets the read without a result; answers still on their way are dropped.
    void Stop();
    bool Running() const { return running_; }
    int Outstanding() const;
    // The blocks whose answer has not come (yet), in request order.
    std::vector<mem::Span> Missing() const;
    ReadingData& Reading() { return reading_; }

Q_SIGNALS:
    void BlockArrived(const lmt::client::MemoryBlock& block);
    void Finished(lmt::client::BlockReader::Result result);

private:
    struct Request {
        mem::Span span;
        bool sent = false;
        bool done = false;
    };
    void Listen(const mem::Span& span);
    void OnAnswer(const MemoryAnswer& answer);
    void Pump();
    void Finish(Result result);

    ClientCore& core_;
    ReadingData reading_;
    std::vector<Request> requests_;
    std::set<int> routes_; // rows of the routing table already listened to
    int inFlight_ = 0;
    bool running_ = false;
};

} // namespace lmt::client
