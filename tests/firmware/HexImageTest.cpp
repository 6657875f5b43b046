#include "FixtureWords.h"
#include <core/firmware/HexImage.h>

#include <QBuffer>
#include <QFile>

#include <support/BuildPaths.h>

#include <gtest/gtest.h>

using namespace lmt;

namespace {

// A record line with a correct checksum (no line end).
QByteArray Record(int type, int address, const QByteArray& data) {
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    unsigned sum = 0;
    for (char c : bytes)
        sum += uint8_t(c);
    bytes.append(char((0x100 - (sum & 0xFF)) & 0xFF));
    return ":" + bytes.toHex().toUpper();
}

QByteArray Words(std::initializer_list<uint16_t> words) {
    QByteArray data;
    for (uint16_t w : words) {
        data.append(char(w & 0xFF));
        data.append(char(w >> 8));
    }
    return data;
}

HexReadResult Read(const QByteArray& content) {
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    return ReadHexImage(buffer);
}

HexReadResult ReadFixture(const char* name) {
    QFile file(lmt::test::FirmwareFixture(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return ReadHexImage(file);
}

const QByteArray Eof = ":00000001FF\r\n";

} // namespace

TEST(HexASCToDec, TwoUpperCaseDigits) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"00", 0},  {"09", 9},   {"0A", 10}, {"A0", 160}, {"FF", 255}, {"7F", 127},
                 {"ff", -1}, {"0a", -1},  {"G0", -1}, {"0:", -1},  {" 1", -1},  {"", -1},
                 {"1", -1},  {"123", -1}, {"/0", -1}, {"@0", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(HexASCToDec(QByteArrayView(c.text)), c.value) << c.text;
}

TEST(CRCOK, SumOfTheRecordBytes) {
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {
        {":10000000000102030405060708090A0B0C0D0E0F78", true}, // made by objcopy
        {":00000001FF", true},
        {":10000000000102030405060708090A0B0C0D0E0F79", false},     // checksum off by one
        {":10000000000102030405060708090A0B0C0D0E1F78", false},     // a data byte changed
        {":10000000000102030405060708090A0B0C0D0E0F78 junk", true}, // after the checksum: not read
        {":10000000000102030405060708090A0B0C0D0E0F", false},       // no checksum
        {":100000", false},
        {":", false},
        {"", false},
        {":00000001fF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRCOK(QByteArrayView(c.line)), c.ok) << c.line;
}

TEST(ReadLine, EndsAtAnyLineEndHundredBytesOrEnd) {
    QBuffer buffer;
    buffer.setData(QByteArray("ab\r\ncd\rXef\n\n\r\r\ngh") + QByteArray(150, 'z') + "\r\nlast");
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadLine(buffer), "ab");
    EXPECT_EQ(ReadLine(buffer), "cd");  // a lone CR ends the line ...
    EXPECT_EQ(ReadLine(buffer), "Xef"); // ... and the next one begins after it; LF ends one too
    EXPECT_EQ(ReadLine(buffer), "");    // LF
    EXPECT_EQ(ReadLine(buffer), "");    // CR
    EXPECT_EQ(ReadLine(buffer), "");    // CR LF
    EXPECT_EQ(ReadLine(buffer), "gh" + QByteArray(98, 'z'));
    EXPECT_EQ(ReadLine(buffer), QByteArray(52, 'z'));
    EXPECT_EQ(ReadLine(buffer), "last");
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(ReadLine(buffer), "");
}

struct ReaderCase {
    const char* name;
    QByteArray file;
    const char* error; // nullptr: valid
};

TEST(HexImageReader, Table) {
    const QByteArray good = ":10000000000102030405060708090A0B0C0D0E0F78\r\n";
    const ReaderCase cases[] = {
        {"good record and end", good + Eof, nullptr},
        {"empty lines are skipped", "\r\n" + good + "\r\n\r\n" + Eof, nullptr},
        {"longest record that fits a line", Record(0, 0x20, QByteArray(44, 1)) + "\r\n" + Eof,
         nullptr},
        // Tools write LF (python intelhex, srecord, objcopy on Linux) or CR alone.
        {"LF line ends", good.chopped(2) + "\n" + Eof.chopped(2) + "\n", nullptr},
        {"CR line ends", good.chopped(1) + Eof.chopped(1), nullptr},
        {"mixed line ends, none at the end", good.chopped(2) + "\n\r" + Eof.chopped(2), nullptr},
        // The file is over at its end record: whatever follows is not read.
        {"junk after the end record", good + Eof + "not a record\r\n", nullptr},
        // A file cut short or without program words would flash a part of a
        // program, or nothing, and end as a successful upload.
        {"empty file", "", "no end record (type 01): the file is incomplete"},
        {"no end record", good, "no end record (type 01): the file is incomplete"},
        {"end record only", Eof, "no program words below word address 1F00: nothing to upload"},
        {"address and end records only", Record(4, 0, QByteArray(2, 0)) + "\r\n" + Eof,
         "no program words below word address 1F00: nothing to upload"},
        {"erased words only", Record(0, 0, Words({ErasedWord, ErasedWord})) + "\r\n" + Eof,
         "no program words below word address 1F00: nothing to upload"},
        {"data above the sent words only", Record(0, 0x3E00, Words({1})) + "\r\n" + Eof,
         "no program words below word address 1F00: nothing to upload"},
        {"data only after the end record", Eof + good,
         "no program words below word address 1F00: nothing to upload"},
        {"bad checksum", good + ":10001000101112131415161718191A1B1C1D1E1F69\r\n",
         "Line 2: checksum wrong"},
        {"lower-case digits", ":10000000000102030405060708090a0b0c0d0e0f78\r\n",
         "Line 1: invalid character 'a' in column 31"},
        {"letter beyond F", ":0200000012G4E8\r\n", "Line 1: invalid character 'G' in column 12"},
        {"control byte",
         ":02000000\x01"
         "234E8\r\n",
         "Line 1: invalid character 0x01 in column 10"},
        {"high byte",
         ":020000\xFF"
         "001234B8\r\n",
         "Line 1: invalid character 0xFF in column 8"},
        {"no colon", good + "10001000101112131415161718191A1B1C1D1E1F68\r\n",
         "Line 2: does not start with ':'"},
        {"blank before colon", " " + good, "Line 1: does not start with ':'"},
        {"colon alone", ":\r\n", "Line 1: too short for its byte count"},
        {"count larger than the line", ":10000000000102\r\n",
         "Line 1: too short for its byte count"},
        // A record longer than 100 characters is cut there; its rest is no record.
        {"overlong record", Record(0, 0, QByteArray(48, 1)) + "\r\n",
         "Line 1: too short for its byte count"},
        {"overlong line", good.chopped(2) + QByteArray(80, ' ') + "\r\n" + Eof,
         "Line 1: characters after the checksum"},
        {"blank after the checksum", good.chopped(2) + " \r\n",
         "Line 1: characters after the checksum"},
        // Two records run into one line: the second would be lost without a word.
        {"second record on the line", good.chopped(2) + Eof,
         "Line 1: characters after the checksum"},
        {"truncated in the data", good + ":10001000101112131415",
         "Line 2: too short for its byte count"},
        {"truncated in the checksum", good + ":10001000101112131415161718191A1B1C1D1E1F6",
         "Line 2: too short for its byte count"},
        {"odd address", Record(0, 0x11, Words({0x1234})) + "\r\n",
         "Line 1: data record at an odd address"},
        {"odd byte count", Record(0, 0x10, "\x01\x02\x03") + "\r\n",
         "Line 1: data record with an odd byte count"},
        {"odd record beyond the image", good + Record(0, 0x4001, "\x01") + "\r\n" + Eof, nullptr},
        {"bad address record", Record(4, 0, "\x01") + "\r\n",
         "Line 1: address record with 1 data bytes"},
        {"first bad line wins", "x\r\n" + good.left(5) + "\r\n", "Line 1: does not start with ':'"},
    };
    for (const auto& c : cases) {
        const HexReadResult result = Read(c.file);
        EXPECT_EQ(result.Ok, c.error == nullptr) << c.name << ": " << result.Error.toStdString();
        EXPECT_EQ(result.Error.toStdString(), c.error ? c.error : "") << c.name;
    }
}

TEST(HexImageReader, StoresWordsLowByteFirst) {
    const HexReadResult result = Read(":10000000000102030405060708090A0B0C0D0E0F78\r\n" + Eof);
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.Image.Words[0], 0x0100);
    EXPECT_EQ(result.Image.Words[7], 0x0F0E);
    EXPECT_EQ(result.Image.Words[8], ErasedWord);
    EXPECT_EQ(result.Image.BlocksToSend(), 2);
}

TEST(HexImageReader, WhatLandsInTheImage) {
    struct Case {
        const char* name;
        QByteArray file;
        int word;       // image index to look at
        uint16_t value; // expected there
    } cases[] = {
        {"16 bytes fill exactly 8 words", Record(0, 0x40, Words({1, 2, 3, 4, 5, 6, 7, 8})), 0x27,
         8},
        {"... and not the ninth", Record(0, 0x40, Words({1, 2, 3, 4, 5, 6, 7, 8})), 0x28,
         ErasedWord},
        {"last sent word", Record(0, 0x3DFE, Words({0x0ABC})), 7935, 0x0ABC},
        {"record at word 7936 ignored", Record(0, 0x3E00, Words({0x0ABC})), 7936, ErasedWord},
        {"record straddling 7936 kept", Record(0, 0x3DFC, Words({1, 2, 3})), 7936, 3},
        {"end of the address space", Record(0, 0xFFFE, Words({0x0ABC})), 0, ErasedWord},
        {"other record types skipped",
         Record(7, 0, Words({0x0ABC})) + "\r\n" + Record(3, 0, Words({1, 2})) + "\r\n" +
             Record(5, 0, Words({1, 2})),
         0, ErasedWord},
        // Extended addresses move data records up, out of the image, not onto word 0.
        {"linear address 1",
         Record(4, 0, QByteArray::fromHex("0001")) + "\r\n" + Record(0, 0, Words({0x0ABC})), 0,
         ErasedWord},
        {"segment address 1000",
         Record(2, 0, QByteArray::fromHex("1000")) + "\r\n" + Record(0, 0, Words({0x0ABC})), 0,
         ErasedWord},
        {"segment address 0010",
         Record(2, 0, QByteArray::fromHex("0010")) + "\r\n" + Record(0, 0, Words({0x0ABC})), 0x80,
         0x0ABC},
        {"linear address 0 again",
         Record(4, 0, QByteArray::fromHex("0001")) + "\r\n" + Record(4, 0, QByteArray(2, 0)) +
             "\r\n" + Record(0, 0, Words({0x0ABC})),
         0, 0x0ABC},
        {"a later record overwrites", Record(0, 0, Words({1})) + "\r\n" + Record(0, 0, Words({2})),
         0, 2},
    };
    // Every file needs a program word somewhere; this one lies where no case looks.
    const QByteArray program = Record(0, 0x3000, Words({0x1111})) + "\r\n";
    for (const auto& c : cases) {
        const HexReadResult result = Read(program + c.file + "\r\n" + Eof);
        ASSERT_TRUE(result.Ok) << c.name << ": " << result.Error.toStdString();
        EXPECT_EQ(result.Image.Words[size_t(c.word)], c.value) << c.name;
    }
}

TEST(HexImageReader, ReadsInSlicesLikeAtOnce) {
    QFile whole(lmt::test::FirmwareFixture(QStringLiteral("full.hex")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    HexImageReader reader;
    int slices = 0;
    while (!ReadHexLines(whole, reader, 1000))
        ++slices;
    EXPECT_GT(slices, 10);
    EXPECT_TRUE(reader.Valid()) << reader.Error().toStdString();
    EXPECT_EQ(reader.Image(), ReadFixture("full.hex").Image);
}

// objcopy's Intel HEX of the whole program memory: every sent word as written,
// the top 256 words (the bootloader's) never taken.
TEST(HexFixture, FullProgramMemoryFromObjcopy) {
    const HexReadResult result = ReadFixture("full.hex");
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    int mismatches = 0;
    for (int k = 0; k < ImageWords; ++k)
        mismatches +=
            result.Image.Words[size_t(k)] != (k < SentWords ? FixtureWord(k) : ErasedWord);
    EXPECT_EQ(mismatches, 0);
    int programmed = 0;
    for (int b = 0; b < ImageBlocks; ++b)
        programmed += FixtureWord(4 * b) != ErasedWord || FixtureWord(4 * b + 1) != ErasedWord;
    EXPECT_EQ(result.Image.BlocksToSend(), programmed);
    EXPECT_LT(programmed, ImageBlocks); // erased blocks exist and are left out
}

// The same words above 64 KiB: nothing of them is for the program memory, so
// the file is refused rather than "uploaded" without a single block.
TEST(HexFixture, DataAbove64KiBStaysOutOfTheImage) {
    const HexReadResult result = ReadFixture("high.hex");
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error,
              QStringLiteral("no program words below word address 1F00: nothing to upload"));
    EXPECT_EQ(result.Image, FirmwareImage());
}

// objcopy's file cut at a line boundary, as a broken copy or download leaves
// it: every line is a correct record, only the end record is missing.
TEST(HexFixture, FileCutAtALineBoundaryIsRefused) {
    QFile file(lmt::test::FirmwareFixture(QStringLiteral("full.hex")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GT(lines.size(), 1000);
    QByteArray half;
    for (qsizetype i = 0; i < lines.size() / 2; ++i)
        half += lines[i] + '\n';
    const HexReadResult result = Read(half);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, QStringLiteral("no end record (type 01): the file is incomplete"));
}

// The same file with LF or CR line ends, as other tools write it, gives the same image.
TEST(HexFixture, AnyLineEndGivesTheSameImage) {
    const HexReadResult crlf = ReadFixture("full.hex");
    ASSERT_TRUE(crlf.Ok);
    QFile file(lmt::test::FirmwareFixture(QStringLiteral("full.hex")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    ASSERT_TRUE(content.contains("\r\n"));
    for (const char* end : {"\n", "\r"}) {
        const HexReadResult result = Read(QByteArray(content).replace("\r\n", end));
        ASSERT_TRUE(result.Ok) << end << ": " << result.Error.toStdString();
        EXPECT_EQ(result.Image, crlf.Image);
    }
}

TEST(HexFixture, OddByteCountIsRefused) {
    const HexReadResult result = ReadFixture("odd.hex");
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, QStringLiteral("Line 6: data record with an odd byte count"));
}
