// The records the client reads out of limiter memory, each at its full size
// and beyond, on arbitrary bytes: the first byte picks the format, the rest
// is the record. Upload-history entries, owner information, service notes,
// table-of-contents and event records, daylight-saving records, time slots
// and level samples.
#include <core/DaylightSavingTable.h>
#include <core/EventLog.h>
#include <core/OwnerInformation.h>
#include <core/SampleDay.h>
#include <core/ServiceNotes.h>
#include <core/TimeSlots.h>
#include <core/UploadHistory.h>

#include <MemoryMap.h>

#include <cstdlib>

namespace {
using namespace lmt;
using namespace lmt::client;

// Aborts on a broken rule, so the fuzzer keeps the input that caused it.
void Check(bool condition) {
    if (!condition)
        std::abort();
}

void History(const QByteArray& b) {
    const HistoryEntry e = DecodeHistoryEntry(b);
    Check(e.marks <= HistoryMark::All);
    Check(e.identity.number <= 0xFFFFFF);
    Check(HistoryIdentityBytes(e.identity).size() == HistoryIdentitySize);
    if (e.When())
        Check(e.When()->isValid());
    // An entry written back from what was read keeps its size and place.
    if (b.size() >= HistoryEntrySize) {
        // k comes from the first byte and picks one of the HistoryEntries records; only the first
        // HistoryEntrySize bytes of b are written back to that record.
        const int k = uint8_t(b[0]) % HistoryEntries;
        int bytes = 0;
        for (const MemoryBlock& w :
             HistoryEntryWrites(k, QByteArrayView(b).first(HistoryEntrySize))) {
            Check(w.Count() >= 1 && w.Count() <= 11);
            Check(mem::UploadHistory.Record(k).Contains(w.address));
            bytes += w.Count();
        }
        Check(bytes == HistoryEntrySize - 11); // all but the unused bytes 9-15 and the last 4
    }
}

// Whatever the bytes, the decoded fields keep their length limit, and writing them back yields
// blocks of exactly OwnerReadBlock bytes inside the owner area.
void Owner(const QByteArray& b) {
    const OwnerFields fields = DecodeOwnerInformation(b);
    for (const QString& f : fields)
        Check(f.size() <= OwnerFieldLength);
    for (const MemoryBlock& w : OwnerInformationWrites(fields))
        Check(w.Count() == OwnerReadBlock && mem::OwnerInformation.Contains(w.address));
}

// The subject is read from b after its first byte and the memo from all of b; the first byte alone
// gives a note extent that must fit a slot.
void Note(const QByteArray& b) {
    Check(notes::SubjectFrom(b.mid(1)).size() <= notes::MaxSubject);
    const QString memo = notes::MemoFrom(b);
    Check(memo.size() <= b.size());
    notes::SubjectComplete(b.mid(1));
    if (!b.isEmpty()) {
        const int extent = notes::NoteExtent(uint8_t(b[0]));
        Check(extent >= 0 && extent <= notes::SlotSize);
    }
    // Zero-initialised, so when b has fewer than Slots bytes the remaining lengths are 0.
    notes::Lengths lengths{};
    for (int i = 0; i < notes::Slots && i < b.size(); ++i)
        lengths[size_t(i)] = uint8_t(b[i]);
    Check(notes::UsedCount(lengths) <= notes::Slots);
    if (const auto slot = notes::FirstFreeSlot(lengths))
        Check(*slot >= 0 && *slot < notes::Slots);
}

void Log(const QByteArray& b) {
    if (const auto toc = DecodeTocRecord(b)) {
        Check(toc->eventCount <= MaxEventsPerDay && toc->sampleCount <= MaxSamplesPerDay);
        for (const mem::Span& s : EventReads(*toc))
            Check(mem::EventTable.IndexOf(s.address) >= 0);
        // The first sample address joins firstEvent, shifted up 8 bits, with b[5]: firstEvent 0x12
        // and b[5] 0x34 give 0x1234. Each read must lie in the external sample ring, both its
        // first and its last byte, and hold 1 to 11 bytes.
        for (const mem::Span& s :
             SampleReads(uint32_t(toc->firstEvent) << 8 | uint8_t(b[5]), toc->sampleCount))
            Check(s.area == mem::Area::External && mem::SampleRing.Contains(s.address) &&
                  s.size >= 1 && s.size <= 11 && mem::SampleRing.Contains(s.Last()));
    }
    const LogEvent e = DecodeEventRecord(b);
    Check(e.kind <= EventKind::Illegal);
}

void DaylightSaving(const QByteArray& b) {
    // Up to 8 bytes are copied and the rest stay 0; the table must accept exactly the records that
    // the decoder accepts.
    DstBytes bytes{};
    for (int i = 0; i < 8 && i < b.size(); ++i)
        bytes[size_t(i)] = uint8_t(b[i]);
    const auto record = DecodeDstRecord(bytes);
    DaylightSavingTable table;
    Check(table.Take(0, bytes) == record.has_value());
    // The year written back is the year read, valid or not.
    Check(table.BytesToWrite(0)[0] == bytes[0]);
}

void Slots(const QByteArray& b) {
    Week week{};
    // b[0] % 64 picks an offset into the slot-time area; the low five bits of that address then
    // give an offset of 0 to 31 into the attenuations.
    const int32_t at = mem::SlotTimes.address + (b.isEmpty() ? 0 : uint8_t(b[0]) % 64);
    TakeSlotTimes(week, at, b);
    TakeSlotAttenuations(week, mem::SlotAttenuations.address + (at & 31), b);
    for (const MemoryBlock& w : TimeSlotWrites(week))
        Check(w.Count() <= 11);
}

void Samples(const QByteArray& b) {
    SampleStore store;
    // The first three bytes form a 24-bit start, with 01 02 03 giving 0x010203, and b[3] times 8
    // gives the count, so 5 gives 40; the start, wrapped into the ring, gives the read address.
    const uint32_t first =
        b.size() >= 3 ? uint32_t(uint8_t(b[0])) << 16 | uint8_t(b[1]) << 8 | uint8_t(b[2]) : 0;
    store.Reset(first, b.size() >= 4 ? uint8_t(b[3]) * 8 : 0);
    const int32_t address = mem::SampleRing.address + int32_t(first % mem::SampleRing.size);
    Check(store.Take({mem::Area::External, address, b}) <= b.size() / 2 + 1);
    Check(store.Stored() <= store.Count());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray record(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // The format is the first byte mod 7, so 13 gives 6 and falls through to Samples.
    switch (data[0] % 7) {
    case 0:
        History(record);
        break;
    case 1:
        Owner(record);
        break;
    case 2:
        Note(record);
        break;
    case 3:
        Log(record);
        break;
    case 4:
        DaylightSaving(record);
        break;
    case 5:
        Slots(record);
        break;
    default:
        Samples(record);
        break;
    }
    return 0;
}
