/*
 * Loads a checked settings file into the limiter and confirms it by reading it back. Start refuses
 * a faulty file, then sends the configuration-writing marker and every write from
 * SettingsFileWrites, and asks record_ to store the upload history. Once the history is recorded,
 * reader_ reads the written areas back into readBack_, and Verify compares them byte by byte; only
 * when all match is the valid marker written. run_ and phase_ keep a late history callback or
 * reader result from acting on a newer run or a finished one.
 */
#include <core/SettingsFromFile.h>

#include <core/ClientCore.h>
#include <core/UploadHistory.h>

#include <QLoggingCategory>
#include <QPointer>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcFromFile, "lmt.client.fromfile")

namespace {
// Area and address are packed into one key: area 1 and address 0x2400 give 0x100002400.
quint64 Key(uint8_t area, int32_t address) {
    return quint64(area) << 32 | quint32(address);
}
} // namespace

const uint8_t SettingsFromFile::Marks =
    HistoryMark::SystemSettings | HistoryMark::DaylightSaving | HistoryMark::TimeSlots;

SettingsFromFile::SettingsFromFile(ClientCore& core, RecordChange record, QObject* parent)
    : QObject(parent), core_(core), record_(std::move(record)), reader_(core, ReadingData::Other) {
    connect(&reader_, &BlockReader::BlockArrived, this, [this](const MemoryBlock& b) {
        // Each byte of an answer is stored under its own key, and a later answer for the same byte
        // replaces the earlier one.
        for (int i = 0; i < b.Count(); ++i)
            readBack_.insert(Key(b.area, b.address + i), uint8_t(b.bytes[i]));
    });
    connect(&reader_, &BlockReader::Finished, this, [this](BlockReader::Result result) {
        // Results that arrive outside the read-back phase, such as after Stop, are ignored.
        if (phase_ != Phase::ReadingBack)
            return;
        switch (result) {
        case BlockReader::Result::Complete:
            Verify();
            break;
        case BlockReader::Result::Aborted:
            Finish(Outcome::Aborted);
            break;
        case BlockReader::Result::Lost:
            Finish(Outcome::Lost);
            break;
        }
    });
    // While the history is being recorded no read of ours watches the line.
    auto lost = [this] {
        if (phase_ == Phase::Recording)
            Finish(Outcome::Lost);
    };
    connect(&core_, &ClientCore::Disconnected, this, lost);
    connect(&core_, &ClientCore::DevicesLost, this, lost);
}

void SettingsFromFile::Start(const SettingsFile& file, int watchdogMs) {
    // Raising run_ makes a history callback from an earlier Start return without acting.
    ++run_;
    differing_.reset();
    readBack_.clear();
    written_.clear();
    fault_ = CheckSettingsFile(file);
    if (fault_) {
        qCWarning(lcFromFile) << "file refused:" << SettingsFileFaultText(file, *fault_, English);
        Q_EMIT Finished(Outcome::Refused);
        return;
    }
    // The marker is kept in written_, so Verify also checks that it came back as written.
    written_ = {ConfigMarkerWrite(mem::settings::ConfigWriting)};
    const std::vector<MemoryBlock> blocks = SettingsFileWrites(file);
    written_.insert(written_.end(), blocks.begin(), blocks.end());
    for (const MemoryBlock& b : written_)
        core_.StoreDataToEEPROM(b.area, b.address, b.bytes);

    phase_ = Phase::Recording;
    QPointer<SettingsFromFile> self(this);
    const quint64 run = run_;
    // The QPointer guards against this object being destroyed before the callback runs.
    record_(Marks, [self, run, watchdogMs](bool recorded) {
        if (!self || self->run_ != run || self->phase_ != Phase::Recording)
            return;
        if (!recorded) {
            // The history goes with the connection or the limiter: then that is
            // what ended the load, not the history.
            const bool gone = !self->core_.SocketConnected() || !self->core_.LimiterPresent();
            qCWarning(lcFromFile) << "the upload history could not be recorded"
                                  << (gone ? "(connection or limiter gone)" : "");
            self->Finish(gone ? Outcome::Lost : Outcome::NotRecorded);
            return;
        }
        self->phase_ = Phase::ReadingBack;
        self->reader_.Start(SettingsFileReadBack(), watchdogMs);
    });
}

bool SettingsFromFile::ReadBackAsWritten(const MemoryBlock& b) const {
    for (int i = 0; i < b.Count(); ++i) {
        const auto it = readBack_.constFind(Key(b.area, b.address + i));
        // A byte that never arrived counts as different.
        if (it == readBack_.constEnd() || *it != uint8_t(b.bytes[i]))
            return false;
    }
    return true;
}

// Confirmed and Unconfirmed split written_ by the same test, so each block appears in exactly one
// of them.
std::vector<MemoryBlock> SettingsFromFile::Confirmed() const {
    std::vector<MemoryBlock> blocks;
    for (const MemoryBlock& b : written_)
        if (ReadBackAsWritten(b))
            blocks.push_back(b);
    return blocks;
}

std::vector<MemoryBlock> SettingsFromFile::Unconfirmed() const {
    std::vector<MemoryBlock> blocks;
    for (const MemoryBlock& b : written_)
        if (!ReadBackAsWritten(b))
            blocks.push_back(b);
    return blocks;
}

void SettingsFromFile::Verify() {
    // Blocks are checked in write order, and only the first differing block is kept.
    for (const MemoryBlock& b : written_) {
        if (!ReadBackAsWritten(b)) {
            differing_ = b;
            qCWarning(lcFromFile) << "block at" << b.area << Qt::hex << b.address
                                  << "did not read back as written";
            Finish(Outcome::Mismatch);
            return;
        }
    }
    // The valid marker is written only after every block matches, and it is not read back itself.
    const MemoryBlock valid = ConfigMarkerWrite(mem::settings::ConfigValid);
    core_.StoreDataToEEPROM(valid.area, valid.address, valid.bytes);
    Finish(Outcome::Loaded);
}

void SettingsFromFile::Finish(Outcome outcome) {
    // The return on Idle keeps a second cause, such as a disconnect after a mismatch, from
    // emitting Finished again.
    if (phase_ == Phase::Idle)
        return;
    phase_ = Phase::Idle;
    reader_.Stop();
    Q_EMIT Finished(outcome);
}

} // namespace lmt::client
