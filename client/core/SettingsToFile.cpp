/*
 * Runs a BlockReader over the settings-file reads and puts each arriving block into the file being
 * filled. The reader's Finished result is passed on as this object's own Finished.
 */
#include <core/SettingsToFile.h>

#include <core/ClientCore.h>

namespace lmt::client {

SettingsToFile::SettingsToFile(ClientCore& core, QObject* parent)
    : QObject(parent), reader_(core, ReadingData::Other) {
    connect(&reader_, &BlockReader::BlockArrived, this, [this](const MemoryBlock& b) {
        TakeSettingsFileAnswer(file_, b.area, b.address, b.bytes);
    });
    connect(&reader_, &BlockReader::Finished, this, &SettingsToFile::Finished);
}

void SettingsToFile::Start(int watchdogMs) {
    // Records the limiter does not hold plausibly stay zero.
    file_ = SettingsFile{};
    reader_.Start(SettingsFileReads(), watchdogMs);
}

} // namespace lmt::client
