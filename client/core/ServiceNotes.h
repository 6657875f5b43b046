#pragma once

#include <core/MemoryBlock.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace lmt::client::notes {

// The technician's notes kept in the limiter: 15 slots of 200 bytes from
// 0x2400. Byte 0 is the subject length plus the memo length; from byte 1 the
// subject, a 0 byte, the memo (lines joined with CR LF) and a 1 byte. A slot
// with a length of 1 to 200 is in use; erased bytes (255) are skipped.
inline constexpr int Slots = 15;
inline constexpr int SlotSize = 200;
inline constexpr int MaxSubject = 20;
inline constexpr int MaxMemo = 170;
inline constexpr int BlockSize = 8;

using Lengths = std::array<uint8_t, Slots>;

int32_t SlotAddress(int slot);
bool SlotInUse(uint8_t length);
int UsedCount(const Lengths& lengths);
// The slot of the n-th used slot (n from 0), or nothing.
std::optional<int> NthUsedSlot(const Lengths& lengths, int n);
// The first free slot, or nothing when all 15 are in use.
std::optional<int> FirstFreeSlot(const Lengths& lengths);

// The memo's bytes: its lines joined with CR LF, single-byte characters, at
// most MaxMemo bytes. The subject's: at most MaxSubject.
QByteArray MemoBytes(const QString& memo);
QByteArray SubjectBytes(const QString& subject);

// The writes that store a note in a slot: the length byte, the subject in
// blocks of 8 from byte 1 ended by the 0 byte (alone when the subject fills
// its last block), then the memo ended by the 1 byte in blocks of 8.
std::vector<MemoryBlock> NoteWrites(int slot, const QString& subject, const QString& memo);

// The subject from the bytes after the length byte: up to the 0 byte, at most
// MaxSubject characters, erased bytes skipped.
QString SubjectFrom(const QByteArray& fromByte1);
// The memo from a slot's bytes (byte 0 first): after the first 0 byte up to the
// next 1 byte, erased bytes skipped, CR LF back to line breaks.
QString MemoFrom(const QByteArray& slotBytes);
// How many bytes of a slot hold its note: up to and with the memo's end byte.
int NoteExtent(uint8_t length);

// The subject blocks read while listing: from byte 1, 8 at a time, until a 0
// byte is met or the subject's 20 characters are passed.
bool SubjectComplete(const QByteArray& fromByte1);

} // namespace lmt::client::notes
