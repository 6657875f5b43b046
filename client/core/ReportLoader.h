#pragma once

#include <core/BlockReader.h>
#include <core/LogLoader.h>
#include <core/Report.h>

#include <QObject>

#include <vector>

namespace lmt::client {

class ClientCore;

// The table of contents entries of the logged days from `from` to `to`, in
// their order.
std::vector<TocEntry> TocRange(const std::vector<TocEntry>& toc, const QDate& from,
                               const QDate& to);

// Reads what an evidence report needs, through the request queue: the
// limiter's serial number, graduation date and owner, then each chosen day
// once (its events, then its samples and the limits of its weekday) on the
// event log's loader. The table of contents is the caller's: read once, it
// also told the user which days there are. Finished comes once per Start;
// Stop ends the reads without it.
class ReportLoader : public QObject {
    Q_OBJECT
public:
    ReportLoader(ClientCore& core, int watchOrder, QObject* parent = nullptr);

    // `days`: the table of contents entries of the range (TocRange).
    void Start(const std::vector<TocEntry>& days, const QDate& from, const QDate& to,
               int watchdogMs = LogLoader::DayWatchdogMs);
    void Stop();
    bool Running() const { return running_; }

    // What was read, for BuildReport (its time of export is the caller's).
    const ReportInput& Input() const { return input_; }
    int Days() const { return int(entries_.size()); }

Q_SIGNALS:
    // Day `day` (1-based; 0 while the limiter's facts are read) of `days`,
    // and all of it so far in percent.
    void Progress(int day, int days, int percent);
    // Every answer that came: the limiter is still there.
    void Answered(const lmt::client::MemoryBlock& block);
    void Finished(lmt::client::BlockReader::Result result);

private:
    void OnDeviceRead(BlockReader::Result result);
    void OnLoaded(LogLoader::What what, BlockReader::Result result);
    void NextDay();
    void Finish(BlockReader::Result result);
    void EmitProgress(double withinDay);

    ClientCore& core_;
    BlockReader device_;
    LogLoader loader_;
    int watchdogMs_ = LogLoader::DayWatchdogMs;
    bool running_ = false;
    std::vector<TocEntry> entries_;
    int current_ = -1;
    DayPart part_;
    QByteArray owner_;
    ReportInput input_;
};

} // namespace lmt::client
