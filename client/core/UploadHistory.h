#pragma once

#include <core/InstallerIdentity.h>
#include <core/MemoryWrite.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace lmt {
class Clock;
}

namespace lmt::client {

class ClientCore;
struct MemoryAnswer;

// The marks of an upload-history entry: which groups of settings a change touched.
namespace HistoryMark {
inline constexpr uint8_t SystemSettings = 0x01;
inline constexpr uint8_t DaylightSaving = 0x02;
inline constexpr uint8_t TimeSlots = 0x04;
inline constexpr uint8_t Clock = 0x08;
inline constexpr uint8_t All = 0x0F;
} // namespace HistoryMark

inline constexpr int HistoryEntries = 5;
inline constexpr int HistoryEntrySize = 200;
// company 30, contact 30, address 50, ZIP 15, place 20, country 20, telephone 15
inline constexpr int HistoryIdentitySize = 180;

// One entry as the limiter holds it. The identity's texts keep the blanks
// they were written with.
struct HistoryEntry {
    int year = 0; // full year
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    uint8_t marks = 0; // HistoryMark bits
    InstallerIdentity identity;
    QByteArray companyBytes; // the company field as stored, for finding our own entry

    // Shown in the history: a month 1 to 12 and an hour below 24.
    bool Listed() const { return month >= 1 && month <= 12 && hour >= 0 && hour < 24; }
    // The date and time as a wall time (no zone), when they form one.
    std::optional<QDateTime> When() const;
};
using HistoryEntryList = std::array<HistoryEntry, HistoryEntries>;

// One entry from its 200 bytes.
HistoryEntry DecodeHistoryEntry(QByteArrayView bytes);
// The identity as the entry stores it: the seven fields at full width, blanks
// after the text.
QByteArray HistoryIdentityBytes(const InstallerIdentity& identity);

// Where a change made `now` is recorded: the first entry of the same company
// (its field compared as stored) dated within two hours of now either way is
// updated; otherwise the earliest entry is replaced (an entry without a valid
// date counts as the earliest; on equal times the lower entry).
struct HistoryChoice {
    int entry = 0;
    bool update = false;
};
HistoryChoice ChooseHistoryEntry(const HistoryEntryList& entries, const InstallerIdentity& identity,
                                 const QDateTime& now);

// The writes that store entry k from its 200 bytes: the date (5 bytes), the
// installer number (3), the marks (1), then the 180 identity bytes as 22
// writes of 8 and one of 4. The four bytes after the identity are never
// written: behind the last entry lies the serial number.
std::vector<MemoryWrite> HistoryEntryWrites(int entry, QByteArrayView entryBytes);

// The reads that load entry k: 8 bytes at its start, 1 at +8, 23 x 8 from +16.
inline constexpr int HistoryBlocksPerEntry = 25;
struct HistoryBlock {
    int32_t address;
    uint8_t count;
};
HistoryBlock HistoryReadBlock(int entry, int block);

// The limiter's upload history: the five most recent changes with who made
// them. The client keeps a copy (the cached device information) from its
// first use until the connection closes; recording a change loads it first
// when needed. Loading gives up when no block arrives for the load time-out.
class UploadHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultLoadTimeoutMs = 8000;

    UploadHistory(ClientCore& core, const Clock& clock, QObject* parent = nullptr);
    ~UploadHistory() override;

    // Loads the history unless it is cached, then (marks != 0) picks the entry
    // to update or replace and queues its writes. done(true) once the writes
    // are queued (or, with no marks, once the history is loaded); done(false)
    // when the history could not be loaded in time or no limiter answers:
    // nothing is queued then. done may run before this returns.
    void StoreInstallerInfo(uint8_t marks, const InstallerIdentity& identity,
                            std::function<void(bool)> done);

    bool Cached() const;
    bool Loading() const { return loading_; }
    // The five entries, once loaded.
    std::optional<HistoryEntryList> Entries() const;

    void SetLoadTimeout(int ms) { timeout_.setInterval(ms); }
    int LoadTimeout() const { return timeout_.interval(); }

Q_SIGNALS:
    void LoadingChanged(bool loading);
    // Loaded, or an entry was recorded.
    void EntriesChanged();

private:
    struct Request {
        uint8_t marks;
        InstallerIdentity identity;
        std::function<void(bool)> done;
    };
    void StartLoad();
    void OnAnswer(const MemoryAnswer& answer);
    void FinishLoad(bool ok);
    void Record(const Request& request);
    void Drop();

    ClientCore& core_;
    const Clock& clock_;
    QTimer timeout_;
    bool loading_ = false;
    QByteArray image_;           // the five entries while they load
    std::vector<bool> received_; // per read block
    int missing_ = 0;
    std::deque<Request> pending_;
};

} // namespace lmt::client
