#pragma once

#include <core/BlockReader.h>
#include <core/SettingsFile.h>

#include <QObject>

namespace lmt::client {

class ClientCore;

// "To file": reads the settings, the time slots, the daylight-saving table and
// the graduation date of the connected limiter (49 reads) into a settings
// file. The no-data watchdog watches the reads; the caller writes the file
// once Finished reports Complete.
class SettingsToFile : public QObject {
    Q_OBJECT
public:
    using Result = BlockReader::Result;

    explicit SettingsToFile(ClientCore& core, QObject* parent = nullptr);

    void Start(int watchdogMs = 8000);
    bool Running() const { return reader_.Running(); }
    const SettingsFile& File() const { return file_; }
    BlockReader& Reader() { return reader_; }

Q_SIGNALS:
    void Finished(lmt::client::BlockReader::Result result);

private:
    BlockReader reader_;
    SettingsFile file_;
};

} // namespace lmt::client
