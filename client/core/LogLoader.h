#pragma once

#include <core/BlockReader.h>
#include <core/EventLog.h>
#include <core/SampleDay.h>

#include <QObject>

#include <vector>

namespace lmt::client {

class ClientCore;

// Reads the limiter's log through the request queue: the table of contents,
// the events of one day, or the samples and limits of one day. One load at a
// time; a new one forgets the last. Finished comes once per load, also for a
// day without events or samples (at once, after the call has returned).
class LogLoader : public QObject {
    Q_OBJECT
public:
    enum class What { Nothing, Toc, Events, Samples };

    LogLoader(ClientCore& core, int watchOrder, QObject* parent = nullptr);

    static constexpr int TocWatchdogMs = 12000;
    static constexpr int DayWatchdogMs = 15000;

    void LoadToc(int watchdogMs = TocWatchdogMs);
    void LoadEvents(const TocEntry& day, int watchdogMs = DayWatchdogMs);
    // The day's samples from its first active period on, and the limits of its weekday.
    void LoadSamples(const TocEntry& day, const std::vector<ActivePeriod>& periods,
                     int watchdogMs = DayWatchdogMs);
    void Stop();

    bool Running() const { return reader_.Running(); }
    What Loading() const { return what_; }
    BlockReader& Reader() { return reader_; }

    // The results of the last load.
    const std::vector<TocEntry>& Toc() const { return toc_; }
    const std::vector<LogEvent>& Events() const { return events_; }
    const SampleStore& Samples() const { return samples_; }
    const DayLimits& Limits() const { return limits_; }
    int LimitAnswers() const { return limitAnswers_; }
    // Samples and limits in, of all due: 0 to 100.
    int Progress() const;

Q_SIGNALS:
    void ProgressChanged(int percent);
    void Finished(lmt::client::LogLoader::What what, lmt::client::BlockReader::Result result);

private:
    void Begin(What what, std::vector<mem::Span> reads, int watchdogMs);
    void OnBlock(const MemoryBlock& block);

    BlockReader reader_;
    What what_ = What::Nothing;
    std::vector<TocEntry> toc_;
    std::vector<LogEvent> events_;
    std::vector<mem::Span> eventReads_;
    SampleStore samples_;
    DayLimits limits_;
    int weekday_ = 0;
    int limitAnswers_ = 0;
};

} // namespace lmt::client
