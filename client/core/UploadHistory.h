#pragma once

#include <core/InstallerIdentity.h>

#include <QObject>

#include <cstdint>
#include <functional>

namespace lmt {
class Clock;
}

namespace lmt::client {

class ClientCore;

// The marks of an upload-history entry: which groups of settings a change touched.
namespace HistoryMark {
inline constexpr uint8_t SystemSettings = 0x01;
inline constexpr uint8_t DaylightSaving = 0x02;
inline constexpr uint8_t TimeSlots = 0x04;
inline constexpr uint8_t Clock = 0x08;
} // namespace HistoryMark

// The limiter's upload history: the five most recent changes with who made
// them. The client keeps a copy from its first use until the connection
// closes; recording a change loads it first when needed.
class UploadHistory : public QObject {
    Q_OBJECT
public:
    UploadHistory(ClientCore& core, const Clock& clock, QObject* parent = nullptr);
    ~UploadHistory() override;

    // Loads the history unless it is cached, then (marks != 0) picks the entry
    // to update or replace and queues its writes. done(true) once the writes
    // are queued (or, with no marks, once the history is loaded); done(false)
    // when the history could not be loaded in time: nothing is queued then.
    void StoreInstallerInfo(uint8_t marks, const InstallerIdentity& identity,
                            std::function<void(bool)> done);

private:
    ClientCore& core_;
    const Clock& clock_;
};

} // namespace lmt::client
