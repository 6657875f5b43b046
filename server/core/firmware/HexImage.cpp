#include "HexImage.h"

#include <QIODevice>

namespace lmt {

namespace {

constexpr int RecordData = 0x00;
constexpr int RecordEnd = 0x01;
constexpr int RecordSegment = 0x02; // extended segment address: base = value * 16
constexpr int RecordLinear = 0x04;  // extended linear address: base = value << 16

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString CharacterText(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F)
        return QStringLiteral("'%1'").arg(QChar(u));
    return QStringLiteral("0x") +
           QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Bytes of a record: count, address high, address low, type, data..., checksum.
int RecordBytes(int count) {
    return count + 5;
}
qsizetype RecordChars(int count) {
    return 1 + 2 * qsizetype(RecordBytes(count));
}

} // namespace

bool FirmwareImage::BlockErased(int block) const {
    if (block < 0 || block >= ImageBlocks)
        return true;
    for (int k = 0; k < BlockWords; ++k)
        if (Words[size_t(block * BlockWords + k)] != ErasedWord)
            return false;
    return true;
}

int FirmwareImage::BlocksToSend() const {
    int blocks = 0;
    for (int i = 0; i < ImageBlocks; ++i)
        blocks += BlockErased(i) ? 0 : 1;
    return blocks;
}

int HexASCToDec(QByteArrayView twoCharacters) {
    if (twoCharacters.size() != 2)
        return -1;
    const int high = HexDigit(twoCharacters[0]);
    const int low = HexDigit(twoCharacters[1]);
    if (high < 0 || low < 0)
        return -1;
    return high * 16 + low;
}

bool CRCOK(QByteArrayView line) {
    if (line.size() < 3)
        return false;
    const int count = HexASCToDec(line.sliced(1, 2));
    if (count < 0 || line.size() < RecordChars(count))
        return false;
    unsigned sum = 0;
    for (int i = 0; i < RecordBytes(count); ++i) {
        const int value = HexASCToDec(line.sliced(1 + 2 * i, 2));
        if (value < 0)
            return false;
        sum += unsigned(value);
    }
    return (sum & 0xFF) == 0;
}

QByteArray ReadLine(QIODevice& file, int maxLength) {
    QByteArray line;
    char c = 0;
    while (line.size() < maxLength && file.getChar(&c)) {
        if (c == '\n')
            break;
        if (c == '\r') {
            // CR LF is one line end; after a lone CR the next line begins.
            char next = 0;
            if (file.peek(&next, 1) == 1 && next == '\n')
                file.getChar(&next);
            break;
        }
        line.append(c);
    }
    return line;
}

bool ParseHexRecord(QByteArrayView line, HexRecord& record, QString& error) {
    if (line.isEmpty() || line[0] != ':') {
        error = QStringLiteral("does not start with ':'");
        return false;
    }
    // Every character of the record must be a digit before its length and
    // checksum mean anything.
    const int count = line.size() >= 3 ? HexASCToDec(line.sliced(1, 2)) : -1;
    const qsizetype due = count >= 0 ? RecordChars(count) : 3;
    for (qsizetype i = 1; i < std::min(due, line.size()); ++i) {
        if (HexDigit(line[i]) < 0) {
            error = QStringLiteral("invalid character %1 in column %2")
                        .arg(CharacterText(line[i]))
                        .arg(i + 1);
            return false;
        }
    }
    if (count < 0 || line.size() < due) {
        error = QStringLiteral("too short for its byte count");
        return false;
    }
    if (!CRCOK(line)) {
        error = QStringLiteral("checksum wrong");
        return false;
    }
    // Anything after the checksum would be a second record run into this
    // line (a file with LF line ends): it would be lost without a word.
    if (line.size() > due) {
        error = QStringLiteral("characters after the checksum");
        return false;
    }
    auto byteAt = [&](int index) { return HexASCToDec(line.sliced(1 + 2 * index, 2)); };
    record.Count = count;
    record.Address = uint16_t(byteAt(1) << 8 | byteAt(2));
    record.Type = byteAt(3);
    record.Data.resize(count);
    for (int i = 0; i < count; ++i)
        record.Data[i] = char(byteAt(4 + i));
    return true;
}

bool HexImageReader::Invalidate(const QString& why) {
    return Fail(why);
}

bool HexImageReader::Fail(const QString& why) {
    error_ = QStringLiteral("Line %1: %2").arg(lines_).arg(why);
    return false;
}

bool HexImageReader::Finish() {
    if (!error_.isEmpty())
        return false;
    // No line number: the fault is the file as a whole.
    if (!ended_)
        error_ = QStringLiteral("no end record (type 01): the file is incomplete");
    else if (image_.BlocksToSend() == 0)
        error_ = QStringLiteral("no program words below word address 1F00: nothing to upload");
    return error_.isEmpty();
}

bool HexImageReader::AddLine(QByteArrayView line) {
    if (!error_.isEmpty())
        return false;
    if (ended_)
        return true;
    ++lines_;
    if (line.isEmpty())
        return true;
    HexRecord record;
    QString why;
    if (!ParseHexRecord(line, record, why))
        return Fail(why);
    switch (record.Type) {
    case RecordData:
        return StoreData(record);
    case RecordSegment:
    case RecordLinear: {
        if (record.Count != 2)
            return Fail(QStringLiteral("address record with %1 data bytes").arg(record.Count));
        const uint32_t value = uint8_t(record.Data[0]) << 8 | uint8_t(record.Data[1]);
        base_ = record.Type == RecordSegment ? value << 4 : value << 16;
        return true;
    }
    case RecordEnd:
        ended_ = true;
        return true;
    default:
        return true; // start addresses, anything else: nothing to store
    }
}

bool HexImageReader::StoreData(const HexRecord& record) {
    const uint64_t byteAddress = uint64_t(base_) + record.Address;
    const uint64_t wordAddress = byteAddress / 2;
    if (wordAddress >= uint64_t(SentWords))
        return true; // configuration, data memory, bootloader: not ours to send
    // A word is two bytes, low byte first. A record that starts inside a word
    // or ends half-way into one would shift every word it holds.
    if (byteAddress % 2 != 0)
        return Fail(QStringLiteral("data record at an odd address"));
    if (record.Count % 2 != 0)
        return Fail(QStringLiteral("data record with an odd byte count"));
    for (int k = 0; k < record.Count / 2; ++k) {
        const uint64_t index = wordAddress + uint64_t(k);
        if (index >= uint64_t(ImageWords))
            break;
        image_.Words[size_t(index)] =
            uint16_t(uint8_t(record.Data[2 * k]) | uint8_t(record.Data[2 * k + 1]) << 8);
    }
    return true;
}

bool ReadHexLines(QIODevice& file, HexImageReader& reader, qint64 budget) {
    const qint64 start = file.pos();
    while (reader.Valid() && !reader.Ended() && !file.atEnd()) {
        const qint64 before = file.pos();
        const QByteArray line = ReadLine(file);
        if (line.isEmpty() && file.pos() == before) {
            // Not at the end, yet nothing came: the device failed.
            reader.Invalidate(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
            break;
        }
        reader.AddLine(line);
        if (budget >= 0 && file.pos() - start >= budget && reader.Valid() && !reader.Ended())
            return false;
    }
    reader.Finish();
    return true;
}

HexReadResult ReadHexImage(QIODevice& file) {
    HexImageReader reader;
    ReadHexLines(file, reader);
    HexReadResult result;
    result.Ok = reader.Valid();
    result.Error = reader.Error();
    result.Image = reader.Image();
    return result;
}

} // namespace lmt
