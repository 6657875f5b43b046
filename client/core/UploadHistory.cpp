/*
 * Keeps a copy of the limiter's upload history and adds entries to it. A store request waits until
 * the whole history has been read. StartLoad asks for every block of every entry, OnAnswer fills a
 * scratch image as matching answers arrive, and FinishLoad caches that image on the device
 * information and runs the waiting requests. Record picks an entry with ChooseHistoryEntry,
 * rewrites it in the cached image and sends the changed fields to the limiter. A timeout, a
 * release, a disconnection or lost devices end a running load as failed, and every waiting request
 * is then told false.
 */
#include <core/UploadHistory.h>

#include <core/ClientCore.h>
#include <core/LimiterText.h>

#include <Clock.h>
#include <MemoryMap.h>

#include <QLoggingCategory>

#include <cstdlib>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcHistory, "lmt.client.history")

namespace {

namespace H = mem::history;

// The identity bytes go to the limiter in pieces of at most this many bytes.
constexpr int kIdentityWriteBlock = 8;
// Two hours: a change by the same company within this span of an existing entry updates that entry
// instead of taking another one.
constexpr qint64 kSameChangeSecs = 2 * 3600;

struct Field {
    QString InstallerIdentity::*text;
    int width;
};
// The identity's fields in the order the entry stores them.
constexpr Field kHistoryFields[] = {
    {&InstallerIdentity::company, InstallerIdentity::CompanyLength},
    {&InstallerIdentity::contact, InstallerIdentity::ContactLength},
    {&InstallerIdentity::address, InstallerIdentity::AddressLength},
    {&InstallerIdentity::zip, InstallerIdentity::ZipLength},
    {&InstallerIdentity::place, InstallerIdentity::PlaceLength},
    {&InstallerIdentity::country, InstallerIdentity::CountryLength},
    {&InstallerIdentity::telephone, InstallerIdentity::TelephoneLength},
};

uint8_t At(QByteArrayView b, int i) {
    // Bytes past the end read as 0xFF, the same value StartLoad fills the image with before any
    // answers arrive.
    return i < b.size() ? uint8_t(b[i]) : 0xFF;
}

// A wall time without a zone, so that two of them differ by what the clock
// faces show whatever the computer's daylight saving did in between.
QDateTime Wall(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

int32_t EntryAddress(int entry) {
    return mem::UploadHistory.Record(entry).address;
}

} // namespace

std::optional<QDateTime> HistoryEntry::When() const {
    // A date or time decoded from 0xFF bytes (month 255, hour 255) is invalid and gives no time.
    // ChooseHistoryEntry treats such an entry as older than any dated one.
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return Wall(date, time);
}

HistoryEntry DecodeHistoryEntry(QByteArrayView b) {
    HistoryEntry e;
    // One byte is stored as an offset from 2000, so only the years 2000 to 2255 can be
    // represented.
    e.year = 2000 + At(b, H::Date);
    e.month = At(b, H::Date + 1);
    e.day = At(b, H::Date + 2);
    e.hour = At(b, H::Date + 3);
    e.minute = At(b, H::Date + 4);
    // The installer number is stored as three bytes, most significant first: 0x01, 0x02, 0x03 give
    // 0x010203.
    e.identity.number = quint32(At(b, H::Installer)) << 16 | quint32(At(b, H::Installer + 1)) << 8 |
                        At(b, H::Installer + 2);
    // Flag bits outside HistoryMark::All are dropped.
    e.marks = At(b, H::Flags) & HistoryMark::All;
    int at = H::Identity;
    for (const Field& f : kHistoryFields) {
        // Fields lie back to back in kHistoryFields order. A field that would run past the end of
        // a short entry becomes empty instead of being read out of bounds.
        const QByteArrayView field =
            at + f.width <= b.size() ? b.sliced(at, f.width) : QByteArrayView();
        e.identity.*f.text = LimiterFieldText(field);
        // The company's raw bytes are kept beside its text because ChooseHistoryEntry compares
        // padded bytes, not decoded text.
        if (f.text == &InstallerIdentity::company)
            e.companyBytes = field.toByteArray();
        at += f.width;
    }
    return e;
}

QByteArray HistoryIdentityBytes(const InstallerIdentity& identity) {
    QByteArray bytes;
    bytes.reserve(HistoryIdentitySize);
    for (const Field& f : kHistoryFields)
        bytes += LimiterFieldBytes(identity.*f.text, f.width, ' ');
    return bytes;
}

HistoryChoice ChooseHistoryEntry(const HistoryEntryList& entries, const InstallerIdentity& identity,
                                 const QDateTime& now) {
    // Seconds are dropped from now, because entries store only hours and minutes.
    const QDateTime wallNow = Wall(now.date(), QTime(now.time().hour(), now.time().minute()));
    const QByteArray company =
        LimiterFieldBytes(identity.company, InstallerIdentity::CompanyLength, ' ');
    // First choice is an entry of the same company with a valid time within two hours of now,
    // either way. That entry is updated rather than replaced.
    for (int k = 0; k < HistoryEntries; ++k) {
        const auto when = entries[size_t(k)].When();
        if (when && entries[size_t(k)].companyBytes == company &&
            std::llabs(when->secsTo(wallNow)) <= kSameChangeSecs)
            return {k, true};
    }
    // Otherwise the oldest entry is replaced. An undated entry beats any dated one, and among
    // several undated entries the first one found stays. For example, with entries dated, undated,
    // undated, entry 1 is chosen.
    int oldest = 0;
    for (int k = 1; k < HistoryEntries; ++k) {
        const auto best = entries[size_t(oldest)].When();
        const auto when = entries[size_t(k)].When();
        if (best && (!when || *when < *best))
            oldest = k;
    }
    return {oldest, false};
}

std::vector<MemoryBlock> HistoryEntryWrites(int entry, QByteArrayView b) {
    const int32_t f = EntryAddress(entry);
    std::vector<MemoryBlock> writes;
    // Date and time, installer number and flags each go out as their own block, followed by the
    // identity in pieces.
    writes.push_back({mem::Area::External, f + H::Date, b.sliced(H::Date, 5).toByteArray()});
    writes.push_back(
        {mem::Area::External, f + H::Installer, b.sliced(H::Installer, 3).toByteArray()});
    writes.push_back({mem::Area::External, f + H::Flags, b.sliced(H::Flags, 1).toByteArray()});
    for (int offset = 0; offset < HistoryIdentitySize; offset += kIdentityWriteBlock) {
        // The last piece may be shorter than the others; an identity size of 20 would give pieces
        // of 8, 8 and 4.
        const int n = std::min(kIdentityWriteBlock, HistoryIdentitySize - offset);
        writes.push_back({mem::Area::External, f + H::Identity + offset,
                          b.sliced(H::Identity + offset, n).toByteArray()});
    }
    return writes;
}

HistoryBlock HistoryReadBlock(int entry, int block) {
    const int32_t f = EntryAddress(entry);
    // Block 0 reads 8 bytes from the date, block 1 reads the flag byte, and blocks from 2 on read
    // the identity 8 bytes at a time. OnAnswer recognises an answer by recomputing these same
    // address and length pairs.
    if (block == 0)
        return {f + H::Date, 8};
    if (block == 1)
        return {f + H::Flags, 1};
    return {f + H::Identity + 8 * (block - 2), 8};
}

// --- UploadHistory ------------------------------------------------------------------

UploadHistory::UploadHistory(ClientCore& core, const Clock& clock, QObject* parent)
    : QObject(parent), core_(core), clock_(clock) {
    timeout_.setSingleShot(true);
    // OnAnswer restarts the timer on each new block, so it measures silence between answers, not
    // the length of the whole load.
    timeout_.setInterval(DefaultLoadTimeoutMs);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        qCWarning(lcHistory) << "no answer for" << timeout_.interval() << "ms;" << missing_
                             << "blocks of the upload history missing";
        FinishLoad(false);
    });
    core_.Dispatch().AddMemoryConsumer(
        MemoryRoute::UploadHistory, this, [this] { return loading_; },
        [this](const MemoryAnswer& a) { OnAnswer(a); });
    // The copy belongs to one connection to one limiter.
    connect(&core_, &ClientCore::DeviceInfoReleased, this, &UploadHistory::Drop);
    connect(&core_, &ClientCore::Disconnected, this, &UploadHistory::Drop);
    connect(&core_, &ClientCore::DevicesLost, this, &UploadHistory::Drop);
}

UploadHistory::~UploadHistory() = default;

bool UploadHistory::Cached() const {
    const auto& image = core_.Device().uploadHistory;
    // Only an image of exactly the full history size counts. A missing or wrongly sized copy means
    // a load is needed.
    return image && image->size() == HistoryEntries * HistoryEntrySize;
}

std::optional<HistoryEntryList> UploadHistory::Entries() const {
    if (!Cached())
        return std::nullopt;
    const QByteArray& image = *core_.Device().uploadHistory;
    HistoryEntryList entries;
    for (int k = 0; k < HistoryEntries; ++k)
        entries[size_t(k)] = DecodeHistoryEntry(
            QByteArrayView(image).sliced(k * HistoryEntrySize, HistoryEntrySize));
    return entries;
}

void UploadHistory::StoreInstallerInfo(uint8_t marks, const InstallerIdentity& identity,
                                       std::function<void(bool)> done) {
    // Marks outside HistoryMark::All are masked off here as well.
    Request request{uint8_t(marks & HistoryMark::All), identity, std::move(done)};
    if (!core_.LimiterPresent()) {
        // Nothing could be read or written.
        if (request.done)
            request.done(false);
        return;
    }
    // With a full copy and no load running, the request is recorded at once. During a load it
    // queues behind the load, so it sees the freshly loaded entries.
    if (Cached() && !loading_) {
        Record(request);
        return;
    }
    pending_.push_back(std::move(request));
    if (!loading_)
        StartLoad();
}

void UploadHistory::StartLoad() {
    loading_ = true;
    // With the 0xFF fill, any part left unanswered decodes as invalid.
    image_ = QByteArray(HistoryEntries * HistoryEntrySize, char(0xFF));
    // One flag per entry and block, so a repeated answer is counted only once.
    received_.assign(size_t(HistoryEntries * HistoryBlocksPerEntry), false);
    missing_ = int(received_.size());
    Q_EMIT LoadingChanged(true);
    timeout_.start();
    for (int k = 0; k < HistoryEntries; ++k)
        for (int b = 0; b < HistoryBlocksPerEntry; ++b) {
            const HistoryBlock block = HistoryReadBlock(k, b);
            core_.GetDataFromEEPROM(mem::Area::External, block.address, block.count);
        }
}

void UploadHistory::OnAnswer(const MemoryAnswer& a) {
    if (!loading_ || a.Area() != mem::Area::External)
        return;
    const int32_t address = a.LinearAddress();
    for (size_t i = 0; i < received_.size(); ++i) {
        const HistoryBlock block =
            HistoryReadBlock(int(i) / HistoryBlocksPerEntry, int(i) % HistoryBlocksPerEntry);
        // An answer matches a block only by exact address and length, with all of its data
        // present. An answer that matches no block changes nothing.
        if (block.address != address || block.count != a.count || a.data.size() != a.count)
            continue;
        if (!received_[i]) {
            received_[i] = true;
            --missing_;
            // Subtracting the history's start address gives the block's position within the image.
            image_.replace(address - mem::UploadHistory.address, a.count, a.data);
            timeout_.start();
        }
        break;
    }
    if (missing_ == 0)
        FinishLoad(true);
}

void UploadHistory::FinishLoad(bool ok) {
    if (!loading_)
        return;
    timeout_.stop();
    loading_ = false;
    // A failed load leaves any earlier cached copy as it was.
    if (ok)
        core_.Device().uploadHistory = image_;
    image_.clear();
    received_.clear();
    // The waiting changes come first, so that whoever watches the load sees
    // them done. One of them may start the next load: take them all first.
    std::deque<Request> requests;
    requests.swap(pending_);
    for (Request& r : requests) {
        if (ok && Cached())
            Record(r);
        else if (r.done)
            r.done(false);
    }
    // A callback may already have started the next load. In that case loading still stands, and no
    // false is emitted in between.
    if (!loading_)
        Q_EMIT LoadingChanged(false);
    if (ok)
        Q_EMIT EntriesChanged();
}

void UploadHistory::Record(const Request& request) {
    if (request.marks != 0) {
        // Entries() always has a value here: Record is called only from StoreInstallerInfo after
        // Cached() was true, or from FinishLoad after checking it.
        const HistoryEntryList entries = *Entries();
        const QDateTime now = clock_.Now();
        const HistoryChoice choice = ChooseHistoryEntry(entries, request.identity, now);
        QByteArray& image = *core_.Device().uploadHistory;
        // The entry is built on a copy of its bytes and put back into the cached image only once
        // it is complete.
        QByteArray entry = image.mid(choice.entry * HistoryEntrySize, HistoryEntrySize);
        const QDate d = now.date();
        const QTime t = now.time();
        const uint8_t date[5] = {uint8_t(d.year() - 2000), uint8_t(d.month()), uint8_t(d.day()),
                                 uint8_t(t.hour()), uint8_t(t.minute())};
        entry.replace(H::Date, 5, QByteArrayView(reinterpret_cast<const char*>(date), 5));
        // The number is masked to MaxNumber, then stored most significant byte first in three
        // bytes.
        const quint32 number = request.identity.number & InstallerIdentity::MaxNumber;
        entry[H::Installer] = char(number >> 16);
        entry[H::Installer + 1] = char(number >> 8);
        entry[H::Installer + 2] = char(number);
        // An update keeps the entry's earlier marks and adds the new ones, so bits 0x01 then 0x04
        // within two hours give 0x05. A replaced entry gets only the new marks.
        const uint8_t marks = choice.update
                                  ? uint8_t(entries[size_t(choice.entry)].marks | request.marks)
                                  : request.marks;
        entry[H::Flags] = char(marks);
        entry.replace(H::Identity, HistoryIdentitySize, HistoryIdentityBytes(request.identity));
        image.replace(choice.entry * HistoryEntrySize, HistoryEntrySize, entry);
        // The writes are handed to StoreDataToEEPROM, and done(true) below follows without waiting
        // for any answer.
        for (const MemoryBlock& w : HistoryEntryWrites(choice.entry, entry))
            core_.StoreDataToEEPROM(w.area, w.address, w.bytes);
        qCInfo(lcHistory) << (choice.update ? "updated" : "replaced") << "entry" << choice.entry
                          << "marks" << marks;
        Q_EMIT EntriesChanged();
    }
    // Marks of 0 record nothing but still report success.
    if (request.done)
        request.done(true);
}

void UploadHistory::Drop() {
    // A running load ends as failed, so every waiting request is told false.
    if (loading_)
        FinishLoad(false);
    // The cached device information goes with its own release.
}

} // namespace lmt::client
