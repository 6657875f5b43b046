/*
 * Drives one evidence-report read as a chain of steps. Start queues reads of the serial number,
 * graduation date and owner block on device_. OnDeviceRead takes their result and calls NextDay,
 * and each day then loads its events and then its samples on loader_ until OnLoaded has moved
 * every day into input_. Each step first checks running_, so signals that arrive after Stop or
 * Finish change nothing. Slots of Progress may call Stop, so steps check running_ again after
 * emitting it.
 */
#include <core/ReportLoader.h>

#include <core/ClientCore.h>

#include <Commands.h>
#include <MemoryMap.h>

#include <QLoggingCategory>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcReport, "lmt.client.report")

namespace {

// The owner in reads of 10 bytes: 15 exchanges instead of the window's 30.
constexpr int OwnerBlock = 10;

} // namespace

// Keeps the entries whose date lies in [from, to], with both ends included, in the order of toc;
// if from is after to, the result is empty.
std::vector<TocEntry> TocRange(const std::vector<TocEntry>& toc, const QDate& from,
                               const QDate& to) {
    std::vector<TocEntry> days;
    for (const TocEntry& e : toc)
        if (e.date >= from && e.date <= to)
            days.push_back(e);
    return days;
}

ReportLoader::ReportLoader(ClientCore& core, int watchOrder, QObject* parent)
    : QObject(parent), core_(core), device_(core, watchOrder), loader_(core, watchOrder) {
    // Every block is forwarded as Answered and then sorted by area, address and exact size. A
    // block that matches neither the graduation date nor the serial number is taken as a piece of
    // the owner information.
    connect(&device_, &BlockReader::BlockArrived, this, [this](const MemoryBlock& b) {
        Q_EMIT Answered(b);
        const auto bytes = reinterpret_cast<const uint8_t*>(b.bytes.constData());
        if (b.area == mem::GraduationDate.area && b.address == mem::GraduationDate.address &&
            b.Count() == mem::GraduationDate.size) {
            input_.device.graduation = std::array<uint8_t, 3>{bytes[0], bytes[1], bytes[2]};
        } else if (b.area == mem::SerialNumber.area && b.address == mem::SerialNumber.address &&
                   b.Count() == mem::SerialNumber.size) {
            // A serial equal to NoSerialNumber leaves input_.device.serial unset, so OnDeviceRead
            // can fall back to the serial that ClientCore holds.
            const uint32_t serial = Be24(bytes);
            if (serial != mem::NoSerialNumber)
                input_.device.serial = serial;
        } else {
            // The piece goes at its offset in owner_. With OwnerBlock 10, a block at
            // OwnerInformation.address + 10 carrying 10 bytes fills owner_[10..19]. Pieces that
            // would reach outside owner_ are dropped.
            const int32_t at = b.address - mem::OwnerInformation.address;
            if (at >= 0 && at + b.Count() <= owner_.size())
                owner_.replace(at, b.Count(), b.bytes);
        }
    });
    connect(&device_, &BlockReader::Finished, this, &ReportLoader::OnDeviceRead);
    connect(&loader_.Reader(), &BlockReader::BlockArrived, this, &ReportLoader::Answered);
    // Loading the events takes the first tenth of a day and loading the samples the rest. Loader
    // percent p becomes 0.1 + 0.9·p/100, so 50 gives 0.55.
    connect(&loader_, &LogLoader::ProgressChanged, this,
            [this](int percent) { EmitProgress(0.1 + 0.9 * percent / 100.0); });
    connect(&loader_, &LogLoader::Finished, this, &ReportLoader::OnLoaded);
    // Firmware information is only recorded while a read is running, so it cannot change the input
    // of a finished run.
    connect(&core_, &ClientCore::FirmwareInfoArrived, this, [this](const FirmwareVersion& v) {
        if (running_)
            input_.device.firmware = v;
    });
}

void ReportLoader::Start(const std::vector<TocEntry>& days, const QDate& from, const QDate& to,
                         int watchdogMs) {
    // Ends any run still going without emitting Finished, before the state below is reset.
    Stop();
    watchdogMs_ = watchdogMs;
    running_ = true;
    entries_ = days;
    current_ = -1;
    input_ = ReportInput{};
    input_.from = from;
    input_.to = to;
    const DeviceInfo& device = core_.Device();
    input_.device.firmware = device.limiterFirmware;
    if (!input_.device.firmware)
        core_.QueueCommand(Cmd::RequestFirmware); // asked at start-up; not come yet
    // The serial number, graduation date and owner as the limiter has them now.
    std::vector<mem::Span> reads{mem::SerialNumber, mem::GraduationDate};
    // owner_ is zero-filled to its full size so pieces can replace bytes in place. The owner is
    // split into reads of at most OwnerBlock bytes, with the last one shorter: a size of 25 gives
    // reads of 10, 10 and 5.
    owner_ = QByteArray(mem::OwnerInformation.size, '\0');
    for (int32_t a = 0; a < mem::OwnerInformation.size; a += OwnerBlock)
        reads.push_back({mem::Area::External, mem::OwnerInformation.address + a,
                         std::min<int32_t>(OwnerBlock, mem::OwnerInformation.size - a)});
    // A slot of Progress may call Stop, so the reads only start if the run is still on.
    Q_EMIT Progress(0, Days(), 0);
    if (running_)
        device_.Start(std::move(reads), watchdogMs_);
}

void ReportLoader::Stop() {
    if (!running_)
        return;
    running_ = false;
    device_.Stop();
    loader_.Stop();
}

// running_ is cleared before Finished is emitted. A slot that calls Stop or Start therefore does
// not see this run still going, and Finished comes once.
void ReportLoader::Finish(BlockReader::Result result) {
    if (!running_)
        return;
    running_ = false;
    device_.Stop();
    loader_.Stop();
    qCInfo(lcReport) << "report read of" << entries_.size() << "days ended:" << int(result);
    Q_EMIT Finished(result);
}

void ReportLoader::OnDeviceRead(BlockReader::Result result) {
    if (!running_)
        return;
    if (result != BlockReader::Result::Complete) {
        Finish(result);
        return;
    }
    // When the serial block gave no number, the serial ClientCore already knows is used, unless
    // that one is also NoSerialNumber.
    if (!input_.device.serial && core_.Device().serialNumber &&
        *core_.Device().serialNumber != mem::NoSerialNumber)
        input_.device.serial = core_.Device().serialNumber;
    input_.device.owner = DecodeOwnerInformation(owner_);
    NextDay();
}

void ReportLoader::EmitProgress(double withinDay) {
    const int days = Days();
    if (!running_ || days == 0 || current_ < 0)
        return;
    // Days before current_ count as whole. For the second of four days (current_ 1) at 0.55, this
    // gives 1.55 / 4, which is 38 percent, shown as day 2 of 4.
    const double done = (current_ + std::clamp(withinDay, 0.0, 1.0)) / days;
    Q_EMIT Progress(current_ + 1, days, int(done * 100.0));
}

void ReportLoader::NextDay() {
    // With no days, current_ goes from -1 to 0 and the run finishes at once as Complete, with no
    // days in input_.
    if (++current_ >= Days()) {
        // Firmware that has not arrived by now is taken from ClientCore, which may still have
        // none.
        if (!input_.device.firmware)
            input_.device.firmware = core_.Device().limiterFirmware;
        Finish(BlockReader::Result::Complete);
        return;
    }
    part_ = DayPart{};
    part_.toc = entries_[size_t(current_)];
    EmitProgress(0);
    if (running_) // not stopped by a slot of Progress
        loader_.LoadEvents(part_.toc, watchdogMs_);
}

void ReportLoader::OnLoaded(LogLoader::What what, BlockReader::Result result) {
    if (!running_)
        return;
    if (result != BlockReader::Result::Complete) {
        Finish(result);
        return;
    }
    // The samples are then read only for the periods that BuildEventList finds in the day's
    // events.
    if (what == LogLoader::What::Events) {
        part_.events = loader_.Events();
        EmitProgress(0.1);
        if (!running_)
            return;
        loader_.LoadSamples(part_.toc, BuildEventList(part_.events, false, 0).periods, watchdogMs_);
        return;
    }
    // Any other kind of load is ignored here.
    if (what != LogLoader::What::Samples)
        return;
    const SampleStore& store = loader_.Samples();
    part_.samples = store.Bytes();
    // read gets one flag per sample, copied from that sample's valid flag.
    part_.read.resize(store.Samples().size());
    for (size_t k = 0; k < part_.read.size(); ++k)
        part_.read[k] = store.Samples()[k].valid;
    // Two entries of one date (the clock was set back over midnight) make one day.
    if (input_.days.empty() || input_.days.back().date != part_.toc.date)
        input_.days.push_back(DayInput{part_.toc.date, {}, {}, false});
    DayInput& day = input_.days.back();
    // Limits count as known only when the loader answered every read in LimitReads(0); otherwise
    // limitsKnown stays false for the day.
    if (loader_.LimitAnswers() == int(LimitReads(0).size())) {
        day.limits = loader_.Limits();
        day.limitsKnown = true;
    }
    // part_ is moved into the day; NextDay resets it before the next day uses it.
    day.parts.push_back(std::move(part_));
    NextDay();
}

} // namespace lmt::client
