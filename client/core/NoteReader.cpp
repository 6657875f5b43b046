/*
 * Reads the service note slots through the client core's EEPROM requests, one request at a time,
 * each answer triggering the next. A listing reads each slot's length byte, then for a used slot
 * its subject in block-size pieces until complete, and emits Listed after the last slot; a memo
 * read collects blocks from the slot start up to its extent or the slot size. A single-shot timer
 * guards every request and ends the job with Failed.
 */
#include <core/NoteReader.h>

#include <core/ClientCore.h>

#include <MemoryMap.h>

namespace lmt::client {

NoteReader::NoteReader(ClientCore& core, int timeoutMs, QObject* parent)
    : QObject(parent), core_(core) {
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeoutMs);
    connect(&timeout_, &QTimer::timeout, this, &NoteReader::TimedOut);
    core_.Dispatch().AddMemoryConsumer(
        MemoryRoute::ServiceNotes, this, [this] { return Busy(); },
        [this](const MemoryAnswer& a) { OnAnswer(a); });
}

void NoteReader::Request(int32_t address, int count) {
    expected_ = address;
    expectedCount_ = count;
    core_.GetDataFromEEPROM(mem::Area::External, address, uint8_t(count));
    timeout_.start();
}

void NoteReader::ListNotes() {
    job_ = Job::Lengths;
    lengths_.fill(0);
    subjects_.clear();
    slot_ = 0;
    Request(notes::SlotAddress(0), 1);
}

void NoteReader::ReadMemo(int slot, uint8_t length) {
    job_ = Job::Memo;
    slot_ = slot;
    extent_ = notes::NoteExtent(length);
    bytes_.clear();
    Request(notes::SlotAddress(slot), notes::BlockSize);
}

void NoteReader::Cancel() {
    job_ = Job::None;
    timeout_.stop();
}

void NoteReader::NextSlot() {
    if (++slot_ >= notes::Slots) {
        job_ = Job::None;
        timeout_.stop();
        Q_EMIT Listed(lengths_, subjects_);
        return;
    }
    job_ = Job::Lengths;
    Request(notes::SlotAddress(slot_), 1);
}

void NoteReader::OnAnswer(const MemoryAnswer& a) {
    // Matching both address and count discards answers to any other request.
    if (a.LinearAddress() != expected_ || a.count != expectedCount_)
        return; // not the block we wait for
    timeout_.stop();
    const int32_t slotStart = notes::SlotAddress(slot_);
    switch (job_) {
    case Job::Lengths:
        lengths_[size_t(slot_)] = a.Byte(0);
        if (!notes::SlotInUse(a.Byte(0))) {
            NextSlot();
            return;
        }
        job_ = Job::Subject;
        bytes_.clear();
        Request(slotStart + 1, notes::BlockSize);
        return;
    case Job::Subject:
        bytes_ += a.data;
        if (notes::SubjectComplete(bytes_)) {
            subjects_ << notes::SubjectFrom(bytes_);
            NextSlot();
            return;
        }
        // The next piece starts after the length byte and the subject bytes already collected.
        Request(slotStart + 1 + int32_t(bytes_.size()), notes::BlockSize);
        return;
    case Job::Memo:
        bytes_ += a.data;
        // Stops at whichever comes first, the note's extent or the slot's end, so a large length
        // byte cannot read past the slot.
        if (bytes_.size() < extent_ && bytes_.size() < notes::SlotSize) {
            Request(slotStart + int32_t(bytes_.size()), notes::BlockSize);
            return;
        }
        job_ = Job::None;
        Q_EMIT MemoRead(notes::MemoFrom(bytes_));
        return;
    case Job::None:
        return;
    }
}

void NoteReader::TimedOut() {
    // A time-out after Cancel or a finished job is ignored.
    if (job_ == Job::None)
        return;
    job_ = Job::None;
    Q_EMIT Failed();
}

} // namespace lmt::client
