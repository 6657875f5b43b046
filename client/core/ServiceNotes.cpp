/*
 * Converts technician notes between Qt strings and the byte layout of the limiter's note slots,
 * and finds used and free slots from the slots' length bytes. NoteWrites builds the writes for one
 * note: a length byte, then the subject with a 0 byte and the memo with a 1 byte, cut into
 * BlockSize pieces. Reading goes the other way: SubjectComplete says when enough subject bytes
 * have come, NoteExtent bounds how much of a slot to read, and SubjectFrom and MemoFrom decode
 * those bytes.
 */
#include <core/ServiceNotes.h>

#include <MemoryMap.h>

#include <algorithm>

namespace lmt::client::notes {

namespace {
// Each character gives exactly one byte, so the result is at most max bytes long. Characters
// outside Latin-1 become '?', so "Über€" gives the five bytes Ü b e r ?.
QByteArray SingleBytes(const QString& text, int max) {
    QByteArray out;
    for (QChar c : text) {
        if (out.size() >= max)
            break;
        const char16_t u = c.unicode();
        // 0, 1 and 255 end or skip texts in the slot: they never go in.
        out.append(u < 256 && u > 1 && u != 255 ? char(u) : '?');
    }
    return out;
}

// Pieces go to consecutive addresses, and the last piece may be shorter: 13 bytes at 100 give 8
// bytes at 100 and 5 at 108.
void Blocks(std::vector<MemoryBlock>& out, int32_t at, const QByteArray& bytes) {
    for (int i = 0; i < bytes.size(); i += BlockSize)
        out.push_back({mem::Area::External, at + i, bytes.mid(i, BlockSize)});
}
} // namespace

int32_t SlotAddress(int slot) {
    return mem::NoteSlots.Record(slot).address;
}

bool SlotInUse(uint8_t length) {
    // Length 0 and anything above SlotSize, such as the 255 of an erased byte, count as free.
    return length >= 1 && length <= SlotSize;
}

int UsedCount(const Lengths& lengths) {
    return int(std::count_if(lengths.begin(), lengths.end(), SlotInUse));
}

std::optional<int> NthUsedSlot(const Lengths& lengths, int n) {
    for (int slot = 0; slot < Slots; ++slot)
        if (SlotInUse(lengths[size_t(slot)]) && n-- == 0)
            return slot;
    return std::nullopt;
}

std::optional<int> FirstFreeSlot(const Lengths& lengths) {
    for (int slot = 0; slot < Slots; ++slot)
        if (!SlotInUse(lengths[size_t(slot)]))
            return slot;
    return std::nullopt;
}

QByteArray MemoBytes(const QString& memo) {
    QString text = memo;
    // Every line end is first made LF and then CR LF, so a CR LF in the input stays one CR LF
    // instead of becoming CR CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray bytes;
    for (QChar c : text) {
        // The cap counts bytes after the expansion, so each line break uses two of the MaxMemo
        // bytes.
        if (bytes.size() >= MaxMemo)
            break;
        const char16_t u = c.unicode();
        bytes.append(u == '\r' || u == '\n' || (u > 1 && u < 255) ? char(u) : '?');
    }
    return bytes;
}

QByteArray SubjectBytes(const QString& subject) {
    return SingleBytes(subject, MaxSubject);
}

std::vector<MemoryBlock> NoteWrites(int slot, const QString& subject, const QString& memo) {
    const QByteArray s = SubjectBytes(subject);
    const QByteArray m = MemoBytes(memo);
    const int32_t at = SlotAddress(slot);
    std::vector<MemoryBlock> out;
    // The length byte holds at most 20 + 170 = 190, but an empty subject and an empty memo give 0,
    // which SlotInUse reads as a free slot.
    out.push_back({mem::Area::External, at, QByteArray(1, char((s.size() + m.size()) % 256))});
    Blocks(out, at + 1, s + QByteArray(1, '\0'));
    // The memo begins after the length byte, the subject and its 0 byte: a 5-byte subject puts the
    // memo at at + 7.
    Blocks(out, at + 2 + int32_t(s.size()), m + QByteArray(1, '\1'));
    return out;
}

QString SubjectFrom(const QByteArray& fromByte1) {
    QString subject;
    for (int i = 0; i < fromByte1.size() && subject.size() < MaxSubject; ++i) {
        const auto b = uint8_t(fromByte1[i]);
        if (b == 0)
            break;
        // Erased bytes are skipped without counting toward MaxSubject.
        if (b != 255)
            subject += QChar(b);
    }
    return subject;
}

QString MemoFrom(const QByteArray& slotBytes) {
    // The search starts at index 1 so that a length byte of 0 is not taken for the subject's end.
    // With no 0 byte there is no memo.
    const int zero = int(slotBytes.indexOf('\0', 1));
    if (zero < 0)
        return {};
    QByteArray memo;
    for (int i = zero + 1; i < slotBytes.size(); ++i) {
        const auto b = uint8_t(slotBytes[i]);
        if (b == 1)
            break;
        if (b != 255)
            memo.append(char(b));
    }
    // fromLatin1 maps each byte back to the code point it was written from.
    return QString::fromLatin1(memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A length of 190 gives 193; from 197 up the result is capped at the slot's 200 bytes.
int NoteExtent(uint8_t length) {
    // Length byte, subject, 0 byte, memo, 1 byte.
    return std::min(SlotSize, int(length) + 3);
}

bool SubjectComplete(const QByteArray& fromByte1) {
    // More than MaxSubject bytes cover the longest subject. Read in blocks of 8, that is reached
    // after three blocks, or 24 bytes.
    return fromByte1.contains('\0') || fromByte1.size() > MaxSubject;
}

} // namespace lmt::client::notes
