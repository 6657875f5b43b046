/*
 * Reads one kind of log data at a time from limiter memory through a BlockReader: the table of
 * contents, a day's event records, or a day's samples plus that weekday's limits. Each Load call
 * resets that job's storage and hands its spans to Begin, which first stops any running read.
 * OnBlock files each arriving block by the current job, and Finished names the job that ended.
 */
#include <core/LogLoader.h>

#include <core/ClientCore.h>

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace lmt::client {

LogLoader::LogLoader(ClientCore& core, int watchOrder, QObject* parent)
    : QObject(parent), reader_(core, watchOrder) {
    connect(&reader_, &BlockReader::BlockArrived, this, &LogLoader::OnBlock);
    connect(&reader_, &BlockReader::Finished, this, [this](BlockReader::Result result) {
        // Sorted once, after the last record, so OnBlock can simply append.
        if (what_ == What::Toc)
            toc_ = SortToc(std::move(toc_));
        Q_EMIT Finished(what_, result);
    });
}

void LogLoader::Begin(What what, std::vector<mem::Span> reads, int watchdogMs) {
    reader_.Stop();
    what_ = what;
    if (reads.empty()) {
        // Nothing to ask for: the result is there at once, but only once the
        // caller is back, as it would be after a read.
        QTimer::singleShot(0, this, [this, what] {
            // Dropped if Stop or another Load changed the job, or a read began, before the timer
            // fired.
            if (what_ == what && !reader_.Running())
                Q_EMIT Finished(what, BlockReader::Result::Complete);
        });
        return;
    }
    reader_.Start(std::move(reads), watchdogMs);
}

void LogLoader::LoadToc(int watchdogMs) {
    toc_.clear();
    std::vector<mem::Span> reads;
    for (int k = 0; k < mem::TableOfContents.count; ++k)
        reads.push_back(mem::TableOfContents.Record(k));
    Begin(What::Toc, std::move(reads), watchdogMs);
}

void LogLoader::LoadEvents(const TocEntry& day, int watchdogMs) {
    eventReads_ = EventReads(day);
    events_.assign(eventReads_.size(), LogEvent{});
    Begin(What::Events, eventReads_, watchdogMs);
}

void LogLoader::LoadSamples(const TocEntry& day, const std::vector<ActivePeriod>& periods,
                            int watchdogMs) {
    limits_ = {};
    limitAnswers_ = 0;
    // Sunday gives 7 % 7 = 0, Monday 1, Saturday 6.
    weekday_ = day.date.dayOfWeek() % 7;
    // With no active period nothing is read, and Finished follows at once.
    const int count = periods.empty() ? 0 : day.sampleCount;
    samples_.Reset(periods.empty() ? 0 : periods.front().pointer, count);
    std::vector<mem::Span> reads;
    if (count > 0) {
        reads = SampleReads(periods.front().pointer, count);
        const auto limits = LimitReads(weekday_);
        reads.insert(reads.end(), limits.begin(), limits.end());
    }
    Begin(What::Samples, std::move(reads), watchdogMs);
}

void LogLoader::Stop() {
    reader_.Stop();
    what_ = What::Nothing;
}

int LogLoader::Progress() const {
    const int count = samples_.Count();
    // A count of 96 with 50 stored and 2 limit answers gives 100 · 52 / 100 = 52.
    if (count < 4)
        return 100;
    return int(std::lround(100.0 * (samples_.Stored() + limitAnswers_) / (count + 4)));
}

void LogLoader::OnBlock(const MemoryBlock& block) {
    switch (what_) {
    case What::Toc:
        if (const auto entry = DecodeTocRecord(block.bytes))
            toc_.push_back(*entry);
        return;
    case What::Events: {
        // Each record goes to its own place, so the order the answers come in
        // does not matter and a record is never counted twice.
        for (size_t i = 0; i < eventReads_.size(); ++i) {
            // Matched by address; a block at no requested address is dropped.
            if (eventReads_[i].address == block.address) {
                events_[i] = DecodeEventRecord(block.bytes);
                break;
            }
        }
        return;
    }
    case What::Samples:
        // A block that TakeLimitBlock accepts for this weekday counts as a limit answer; any other
        // goes to the sample store.
        if (TakeLimitBlock(limits_, weekday_, block))
            ++limitAnswers_;
        else
            samples_.Take(block);
        Q_EMIT ProgressChanged(Progress());
        return;
    case What::Nothing:
        return;
    }
}

} // namespace lmt::client
