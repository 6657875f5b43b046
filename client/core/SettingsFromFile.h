#pragma once

#include <core/BlockReader.h>
#include <core/MemoryBlock.h>
#include <core/SettingsFile.h>
#include <core/SettingsFileCheck.h>

#include <QHash>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace lmt::client {

class ClientCore;

// "From file": writes a settings file into the connected limiter. The
// configuration-valid marker goes to 64 first, then the file's blocks are
// written and the change is recorded in the upload history. Before the marker
// goes back to 74 every written block is read back and compared: a limiter
// that did not store everything keeps its marker at 64 and the first block
// that differs is named, so a failed load never looks like a success. A load
// whose history entry could not be recorded is not complete either: its
// marker stays at 64. A file holding values the windows could not have
// stored is refused before anything is written.
// Activating the new settings (81) is the caller's question.
class SettingsFromFile : public QObject {
    Q_OBJECT
public:
    // Records the change in the upload history, then calls done(recorded).
    using RecordChange = std::function<void(uint8_t marks, std::function<void(bool)> done)>;
    enum class Outcome {
        Loaded,      // everything read back as written; 74 is queued
        Mismatch,    // Differing() names the first block that did not read back
        Aborted,     // the user stopped waiting for the read-back
        Lost,        // the connection or the limiter went away
        NotRecorded, // the upload history could not be recorded; nothing was read back
        Refused,     // Fault() names a value out of range; nothing was written
    };
    // The marks of the history entry: system settings, DST table and time slots.
    static const uint8_t Marks;

    SettingsFromFile(ClientCore& core, RecordChange record, QObject* parent = nullptr);

    // Finished may come before Start returns (a refused file).
    void Start(const SettingsFile& file, int watchdogMs = 8000);
    bool Running() const { return phase_ != Phase::Idle; }
    // Every write of the load in order, the 64 marker first (74 not included).
    const std::vector<MemoryBlock>& Written() const { return written_; }
    const std::optional<MemoryBlock>& Differing() const { return differing_; }
    const std::optional<SettingsFileFault>& Fault() const { return fault_; }
    // The writes that read back as written: they reached the limiter. The
    // others are unknown (not read back) or, after a Mismatch, not stored.
    std::vector<MemoryBlock> Confirmed() const;
    std::vector<MemoryBlock> Unconfirmed() const;
    BlockReader& Reader() { return reader_; }

Q_SIGNALS:
    void Finished(lmt::client::SettingsFromFile::Outcome outcome);

private:
    enum class Phase { Idle, Recording, ReadingBack };
    void Verify();
    bool ReadBackAsWritten(const MemoryBlock& block) const;
    void Finish(Outcome outcome);

    ClientCore& core_;
    RecordChange record_;
    BlockReader reader_;
    Phase phase_ = Phase::Idle;
    quint64 run_ = 0; // tells a late history answer of an earlier load from this one
    std::vector<MemoryBlock> written_;
    QHash<quint64, uint8_t> readBack_; // area << 32 | address -> byte
    std::optional<MemoryBlock> differing_;
    std::optional<SettingsFileFault> fault_;
};

} // namespace lmt::client
