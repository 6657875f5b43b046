/*
 * Reads a list of memory spans through the core and keeps at most Window requests in flight.
 * Answers come back from the dispatcher and are matched to requests by area, address and count.
 * Start adds one dispatcher consumer per distinct route and sends the first requests; each matched
 * answer emits BlockArrived and lets Pump send the next. Finish is the one exit, and running_
 * guards it so Finished fires at most once per Start. ReadingData tracks progress, and its close
 * request aborts the read.
 */
#include <core/BlockReader.h>

#include <core/ClientCore.h>

#include <QLoggingCategory>

#include <algorithm>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcBlockReader, "lmt.client.blockreader")

BlockReader::BlockReader(ClientCore& core, int watchOrder, QObject* parent)
    : QObject(parent), core_(core), reading_(core.Watchdog(), watchOrder) {
    // Closing the reading dialog aborts a running read.
    connect(&reading_, &ReadingData::CloseRequested, this, [this] {
        if (running_)
            Finish(Result::Aborted);
    });
    auto lost = [this] {
        if (running_)
            Finish(Result::Lost);
    };
    connect(&core_, &ClientCore::Disconnected, this, lost);
    connect(&core_, &ClientCore::DevicesLost, this, lost);
}

int BlockReader::Outstanding() const {
    return int(std::count_if(requests_.begin(), requests_.end(),
                             [](const Request& r) { return !r.done; }));
}

std::vector<mem::Span> BlockReader::Missing() const {
    std::vector<mem::Span> missing;
    for (const Request& r : requests_)
        if (!r.done)
            missing.push_back(r.span);
    return missing;
}

void BlockReader::Listen(const mem::Span& span) {
    const auto wire = mem::ToWire(span);
    if (!wire)
        return;
    const MemoryRoute route =
        RouteMemoryAnswer(wire->bank, uint16_t(wire->high << 8 | wire->low), uint8_t(span.size));
    // routes_ survives across Starts, so each route gets one consumer for the object's lifetime.
    // The consumer's running_ filter drops answers that arrive after Stop or Finish.
    if (!routes_.insert(int(route)).second)
        return;
    core_.Dispatch().AddMemoryConsumer(
        route, this, [this] { return running_; }, [this](const MemoryAnswer& a) { OnAnswer(a); });
}

void BlockReader::Start(std::vector<mem::Span> reads, int watchdogMs) {
    requests_.clear();
    for (const mem::Span& span : reads) {
        Listen(span);
        requests_.push_back({span});
    }
    inFlight_ = 0;
    running_ = true;
    // An empty list finishes as Complete at once, before ReadingData is started.
    if (requests_.empty()) {
        Finish(Result::Complete);
        return;
    }
    reading_.Begin(int(requests_.size()), watchdogMs);
    Pump();
}

void BlockReader::Stop() {
    if (!running_)
        return;
    running_ = false;
    reading_.Hide();
}

void BlockReader::Pump() {
    for (Request& r : requests_) {
        // Requests go out in list order. With 20 spans, the first 8 are sent; each answer frees
        // one slot and sends the next unsent span.
        if (inFlight_ >= Window)
            break;
        if (r.sent)
            continue;
        r.sent = true;
        ++inFlight_;
        core_.GetDataFromEEPROM(r.span.area, r.span.address, uint8_t(r.span.size));
    }
}

void BlockReader::OnAnswer(const MemoryAnswer& a) {
    // When two requests have the same span, answers fill them in request order. An answer to a
    // request already marked done matches nothing.
    const auto it = std::find_if(requests_.begin(), requests_.end(), [&](const Request& r) {
        return r.sent && !r.done && r.span.area == a.Area() &&
               r.span.address == a.LinearAddress() && r.span.size == a.count;
    });
    if (it == requests_.end())
        return; // not ours, or a second answer to the same request
    it->done = true;
    --inFlight_;
    Q_EMIT BlockArrived({it->span.area, it->span.address, a.data});
    if (!running_)
        return; // stopped from a slot of BlockArrived
    reading_.Step();
    // The read completes only when no request is left unanswered.
    if (Outstanding() == 0)
        Finish(Result::Complete);
    else
        Pump();
}

void BlockReader::Finish(Result result) {
    // Finish can be reached from an answer, from the close request and from a lost connection.
    // Only the first call acts.
    if (!running_)
        return;
    running_ = false;
    reading_.Hide();
    qCInfo(lcBlockReader) << "read of" << requests_.size() << "blocks ended:" << int(result)
                          << Outstanding() << "left";
    Q_EMIT Finished(result);
}

} // namespace lmt::client
