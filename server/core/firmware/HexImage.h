#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

class QIODevice;

namespace lmt {

// Program memory of the limiter as the bootloader takes it: 8192 words of
// 14 bits, erased words read 3FFF. Only the first 7936 words (1984 blocks of
// four) are ever sent; the rest belongs to the bootloader.
inline constexpr int ImageWords = 8192;
inline constexpr int SentWords = 0x1F00;
inline constexpr int BlockWords = 4;
inline constexpr int ImageBlocks = SentWords / BlockWords;
inline constexpr uint16_t ErasedWord = 0x3FFF;
inline constexpr int MaxHexLine = 100; // longest line of a firmware file

struct FirmwareImage {
    std::array<uint16_t, ImageWords> Words;

    FirmwareImage() { Words.fill(ErasedWord); }
    // True when the four words of block 0..ImageBlocks-1 are all erased.
    bool BlockErased(int block) const;
    // Blocks the upload sends (those not erased).
    int BlocksToSend() const;
    bool operator==(const FirmwareImage&) const = default;
};

// Value of two upper-case hexadecimal digits ("00".."FF"), or -1 when the
// view is not exactly two such digits.
int HexASCToDec(QByteArrayView twoCharacters);

// True when the record on the line (":" + count + address + type + data +
// checksum) is complete and its bytes from the count up to and including the
// checksum add up to 0 modulo 256. False for a line too short for its count or
// with a character that is not a digit where a byte is due. Characters after
// the checksum are not looked at.
bool CRCOK(QByteArrayView line);

// One line of a firmware file: single bytes up to a line end (CR LF, LF or a
// lone CR; the line end is not part of the line), at most maxLength bytes, or
// up to the end of the file. Tools write firmware files with any of the three.
QByteArray ReadLine(QIODevice& file, int maxLength = MaxHexLine);

// One record of an Intel HEX line.
struct HexRecord {
    int Count = 0;
    uint16_t Address = 0;
    int Type = 0;
    QByteArray Data;
};

// Parses one line into a record: ":" first, digits only, as long as its byte
// count says and not longer, correct checksum. On failure error says why
// (without a line number).
bool ParseHexRecord(QByteArrayView line, HexRecord& record, QString& error);

// Builds the image from a firmware file, line by line. Data records (type 00)
// whose word address lies below 7936 are stored, two bytes per word, low byte
// first; all other data records and record types are skipped. Extended
// address records (02, 04) move the following data records up, so data meant
// for addresses of 64 KiB and above never lands in the image. An empty line is
// skipped; any other line that is not a correct record makes the file invalid.
// The end record (01) ends the file: what follows it is not read. A file is
// only complete with its end record and with program words to send: a file
// cut short, or one meant for another device, would otherwise flash a part of
// a program, or nothing, and still end as a successful upload.
class HexImageReader {
public:
    // Takes the next line as ReadLine gives it. False when the line makes the
    // file invalid; Error() then says why and later lines are refused. Lines
    // after the end record are ignored.
    bool AddLine(QByteArrayView line);

    // The whole file was given: false (and Error() says why) when the end
    // record never came or no word below the bootloader's area was programmed.
    bool Finish();

    // Marks the file invalid for a reason outside its lines (a read error).
    bool Invalidate(const QString& why);

    // The end record was read; nothing after it belongs to the file.
    bool Ended() const { return ended_; }
    bool Valid() const { return error_.isEmpty(); }
    const QString& Error() const { return error_; }
    int LineNumber() const { return lines_; }
    const FirmwareImage& Image() const { return image_; }

private:
    bool Fail(const QString& why);
    bool StoreData(const HexRecord& record);

    FirmwareImage image_;
    QString error_;
    int lines_ = 0;
    uint32_t base_ = 0; // from the last extended address record
    bool ended_ = false;
};

struct HexReadResult {
    bool Ok = false;
    QString Error; // "Line 3: ..." when not Ok
    FirmwareImage Image;
};

// Feeds the reader line by line until the end record or the end of the file,
// until the file proves invalid, or (budget >= 0) once about budget bytes were
// read, so a caller on the event loop can read a large file in slices. True
// when reading is over: then the reader was also told the file is complete
// (Finish), so Valid() is the verdict on the whole file.
bool ReadHexLines(QIODevice& file, HexImageReader& reader, qint64 budget = -1);

// Reads a whole file (or any device) to its end with ReadLine and HexImageReader.
HexReadResult ReadHexImage(QIODevice& file);

} // namespace lmt
