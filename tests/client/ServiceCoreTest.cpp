// The service functions without windows: the note slots, the memory pointers,
// the serial number, the history erase and the display unit's settings.

#include <core/DisplaySettings.h>
#include <core/HistoryErase.h>
#include <core/MemoryUsage.h>
#include <core/ServiceModeValues.h>
#include <core/ServiceNotes.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

using namespace lmt::client;

namespace {

// This is the base address of note slot 0. Slot n starts 200 bytes further on for each n, so slot
// 2 is at kNotes + 400.
constexpr int32_t kNotes = 0x2400;

// A note is written as a length byte, then the subject in blocks of 8 bytes ending with 0, then
// the memo in blocks of 8 bytes ending with 1.
TEST(ServiceNotes, ATwentyCharacterSubjectGoesInBlocksAtOneNineAndSeventeen) {
    const QString subject = QStringLiteral("Amplifier rack moved"); // 20 characters
    const auto writes = notes::NoteWrites(2, subject, QStringLiteral("Left\nRight"));
    const int32_t slot = kNotes + 2 * 200;
    ASSERT_EQ(writes.size(), 6u);
    // The length byte counts subject and memo text: 20 + 11, where the memo "Left\nRight" is 11
    // bytes once its newline is written as CR LF.
    EXPECT_EQ(writes[0], (MemoryBlock{1, slot, QByteArray(1, char(20 + 11))}));
    EXPECT_EQ(writes[1], (MemoryBlock{1, slot + 1, "Amplifie"}));
    EXPECT_EQ(writes[2], (MemoryBlock{1, slot + 9, "r rack m"}));
    EXPECT_EQ(writes[3], (MemoryBlock{1, slot + 17, QByteArray("oved\0", 5)}));
    // The memo starts just after the subject's end byte, at 1 + 20 + 1 = 22.
    EXPECT_EQ(writes[4], (MemoryBlock{1, slot + 22, "Left\r\nRi"}));
    EXPECT_EQ(writes[5], (MemoryBlock{1, slot + 30, "ght\1"}));
}

// An 8-character subject fills slot+1 to slot+8, so its 0 goes alone at slot+9. The empty memo
// leaves only its 1 at slot+10.
TEST(ServiceNotes, ASubjectFillingItsBlockGetsItsEndByteAlone) {
    const auto writes = notes::NoteWrites(0, QStringLiteral("8 chars!"), QString());
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[2], (MemoryBlock{1, kNotes + 9, QByteArray(1, '\0')}));
    EXPECT_EQ(writes[3], (MemoryBlock{1, kNotes + 10, QByteArray(1, '\1')}));
}

// The subject is cut to 20 bytes and the memo to 170. A 0x01 byte and a character outside Latin-1
// such as the euro sign each become '?', so no text can hold an end marker.
TEST(ServiceNotes, TextsAreBoundedAndNeverCarryTheMarkerBytes) {
    EXPECT_EQ(notes::SubjectBytes(QString(30, QLatin1Char('x'))).size(), 20);
    EXPECT_EQ(notes::MemoBytes(QString(300, QLatin1Char('x'))).size(), 170);
    EXPECT_EQ(notes::SubjectBytes(QStringLiteral("a\x01"
                                                 "b\u20ac")),
              QByteArray("a?b?"));
}

// Byte 0 is the length. The 0xFF in "Mi\xFFx" is skipped, so the subject reads "Mix", and the 0
// ends it. The memo turns CR LF back into LF and stops at 0x01, ignoring the "zz" after it.
TEST(ServiceNotes, ReadingSkipsErasedBytesAndEndsAtTheMarkers) {
    QByteArray slot("\x0B"
                    "Mi\xFFx\0"
                    "one\r\ntwo\x01zz",
                    16);
    EXPECT_EQ(notes::SubjectFrom(slot.mid(1)), QStringLiteral("Mix"));
    EXPECT_EQ(notes::MemoFrom(slot), QStringLiteral("one\ntwo"));
    // 24 bytes with no end byte still give at most 20 characters, and a run of only 0xFF gives an
    // empty memo.
    EXPECT_EQ(notes::SubjectFrom(QByteArray(24, 'a')).size(), 20);
    EXPECT_TRUE(notes::MemoFrom(QByteArray(8, char(0xFF))).isEmpty());
}

TEST(ServiceNotes, AMemoIsReadUpToItsEndByteWhateverItsLength) {
    // Length 7 = subject "abc" + memo "wxyz": the last memo byte sits at 8, its
    // end byte at 9; blocks stopping at the length byte would cut the memo.
    const auto writes = notes::NoteWrites(0, QStringLiteral("abc"), QStringLiteral("wxyz"));
    // The slot starts as all 0xFF, and each write is copied in at its address minus kNotes.
    QByteArray slot(200, char(0xFF));
    for (const MemoryBlock& w : writes)
        slot.replace(w.address - kNotes, w.bytes.size(), w.bytes);
    EXPECT_EQ(uint8_t(slot[0]), 7);
    // 10 = the length byte + 7 text bytes + the subject's 0 + the memo's 1.
    EXPECT_EQ(notes::NoteExtent(7), 10);
    EXPECT_EQ(notes::MemoFrom(slot.left(notes::NoteExtent(7))), QStringLiteral("wxyz"));
}

// Lengths 12 and 200 count as used, while 0, 201 and 255 do not. Slot 0 holds 255, so it is the
// first free slot.
TEST(ServiceNotes, SlotsInUseAndTheFreeOne) {
    notes::Lengths l;
    l.fill(255);
    l[3] = 0;
    l[4] = 12;
    l[9] = 200;
    l[10] = 201;
    EXPECT_EQ(notes::UsedCount(l), 2);
    EXPECT_EQ(notes::NthUsedSlot(l, 0), 4);
    EXPECT_EQ(notes::NthUsedSlot(l, 1), 9);
    EXPECT_EQ(notes::NthUsedSlot(l, 2), std::nullopt);
    EXPECT_EQ(notes::FirstFreeSlot(l), 0);
    l.fill(5);
    EXPECT_EQ(notes::FirstFreeSlot(l), std::nullopt); // never a 16th slot over the owner
}

// The traced cases are 60→3 giving 7 (64 − 60 + 3), 3→60 giving 57, and equal ends giving 64. A
// record without a date gives 0 days.
TEST(MemoryUsage, DaysAndEepromTable) {
    const struct {
        int first, last;
        bool dated;
        int days;
    } days[] = {{60, 3, true, 7}, {3, 60, true, 57}, {0, 0, false, 0}, {17, 17, true, 64}};
    for (const auto& c : days)
        EXPECT_EQ(DaysInMemory(uint8_t(c.first), uint8_t(c.last), c.dated), c.days)
            << c.first << "," << c.last;
    // Each bank of 32768 samples moves to the next EEPROM: up to 32767 is 2, up to 65535 is 3, up
    // to 98303 is 4, and from 98304 there is none.
    const struct {
        uint32_t last;
        std::optional<int> eeprom;
    } banks[] = {{0, 2},     {32767, 2}, {32768, 3}, {40000, 3},
                 {65535, 3}, {65536, 4}, {98303, 4}, {98304, std::nullopt}};
    for (const auto& c : banks)
        EXPECT_EQ(EepromInUse(c.last), c.eeprom) << c.last;
    // Records of all zeros or all 0xFF count as having no date.
    EXPECT_TRUE(TocRecordHasDate(QByteArray("\x19\x0C\x1F\0\0\0\0\0", 8)));
    EXPECT_FALSE(TocRecordHasDate(QByteArray(8, '\0')));
    EXPECT_FALSE(TocRecordHasDate(QByteArray(8, char(0xFF))));
}

// The three answers are read high byte first. At 0x700 come event start and end (2 bytes each), at
// 0x704 the first and last sample (3 bytes each: 0x009C40 = 40000, 0x010000 = 65536), and at 0x70A
// the first and last FAT. Any other address is rejected.
TEST(MemoryUsage, PointersFromTheirThreeAnswers) {
    MemoryPointers p;
    EXPECT_TRUE(TakePointers(p, 0x700, QByteArray("\x01\x02\x03\x04", 4)));
    EXPECT_TRUE(TakePointers(p, 0x704, QByteArray("\x00\x9C\x40\x01\x00\x00", 6)));
    EXPECT_TRUE(TakePointers(p, 0x70A, QByteArray("\x3C\x03", 2)));
    EXPECT_FALSE(TakePointers(p, 0x706, QByteArray(6, '\0')));
    EXPECT_EQ(p.eventStart, 0x0102);
    EXPECT_EQ(p.eventEnd, 0x0304);
    EXPECT_EQ(p.firstSample, 40000u);
    EXPECT_EQ(p.lastSample, 65536u);
    EXPECT_EQ(p.firstFat, 60);
    EXPECT_EQ(p.lastFat, 3);
}

// Only plain decimal digits from 0 to 16777215 (2^24 − 1) are accepted, with spaces around them
// trimmed. A sign, an exponent, a letter or an empty text gives nullopt.
TEST(ServiceModeValues, SerialNumberTable) {
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {{"100234", 100234u},        {" 16777215 ", 16777215u}, {"0", 0u},
                 {"16777216", std::nullopt}, {"-1", std::nullopt},      {"12a", std::nullopt},
                 {"", std::nullopt},         {"1e3", std::nullopt},     {"+5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseSerialNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(TestOffsets[7].code, 156); // "-18 dB"
}

// Each of the five 200-byte entries from 0x2002 must lose bytes 0–8 and 16–195 to 0xFF writes of
// at most 8 bytes. Bytes 9–15 and 196–199 must stay untouched.
TEST(HistoryErase, ErasesTheFiveEntriesButNeverTheSerialNumber) {
    QByteArray touched(0x2400 - 0x2002, '\0');
    for (const MemoryBlock& w : HistoryEraseWrites()) {
        EXPECT_LE(w.Count(), 8);
        EXPECT_EQ(w.bytes, QByteArray(w.Count(), char(0xFF)));
        for (int i = 0; i < w.Count(); ++i)
            touched[w.address + i - 0x2002] = 1;
    }
    for (int k = 0; k < 5; ++k) {
        const int f = 200 * k;
        for (int i = 0; i < 200; ++i) {
            const bool erased = i <= 8 || (i >= 16 && i < 196);
            EXPECT_EQ(touched[f + i] == 1, erased) << "entry " << k << " byte " << i;
        }
    }
    // 4 × 200 + 197 = 997, and 0x2002 + 997 = 0x23E7.
    EXPECT_EQ(0x2002 + 4 * 200 + 197, 0x23E7); // the serial number: the last entry's 197-199
}

TEST(DisplaySettings, ReadTable) {
    // bar, threshold, weighting, correction, dimming, text, digits, bar intensity
    const auto read = [](std::initializer_list<uint8_t> b) {
        DisplaySettings s;
        TakeDisplaySettings(s, QByteArray(reinterpret_cast<const char*>(std::data(b)), 8));
        return s;
    };
    using S = DisplaySettings;
    // These are traced readings: 255 gives VuMeter and 254 Reduction. For weighting, 255 gives A,
    // 254 B and 253 C. For intensity, 9 gives High, 7 Medium, 4 Low and 0 Off. Dimming 1 is on and
    // 2 is off.
    const S vu = read({255, 98, 255, 180, 1, 9, 7, 4});
    EXPECT_EQ(vu.bar, S::Bar::VuMeter);
    EXPECT_EQ(vu.threshold, QStringLiteral("98"));
    EXPECT_EQ(vu.weighting, S::Weighting::A);
    EXPECT_EQ(vu.correctionPosition, 160);
    EXPECT_EQ(CorrectionHint(vu.correctionPosition), QStringLiteral("+6 dB"));
    EXPECT_TRUE(vu.dimming);
    EXPECT_EQ(vu.text, S::Intensity::High);
    EXPECT_EQ(vu.digits, S::Intensity::Medium);
    EXPECT_EQ(vu.barIntensity, S::Intensity::Low);

    const S reduct = read({254, 105, 253, 50, 2, 0, 10, 0});
    EXPECT_EQ(reduct.bar, S::Bar::Reduction);
    EXPECT_EQ(reduct.weighting, S::Weighting::C);
    EXPECT_EQ(reduct.correctionPosition, 148); // out of range: 0 dB
    EXPECT_FALSE(reduct.dimming);
    EXPECT_EQ(reduct.text, S::Intensity::Off);
    EXPECT_EQ(read({1, 0, 254, 0, 0, 0, 0, 0}).weighting, S::Weighting::B);

    EXPECT_EQ(CorrectionHint(340 - 199), QStringLiteral("-3.5 dB"));
    // The value counts steps of 0.2 s: 10 gives 2 sec and 1 gives 0.2 sec. The C locale makes the
    // decimal point '.'.
    EXPECT_EQ(IntegrationHint(10, QLocale::c()), QStringLiteral("2 sec"));
    EXPECT_EQ(IntegrationHint(1, QLocale::c()), QStringLiteral("0.2 sec"));
}

TEST(DisplaySettings, WrittenBytesFollowTheControls) {
    DisplaySettings s;
    TakeDisplaySettings(s, QByteArray("\x01\x62\xFE\xB4\x01\x09\x07\x04", 8));
    const DisplaySettings asRead = s;
    EXPECT_EQ(s, asRead); // intensity 9 reads as "Hi": nothing changed
    s.barIntensity = DisplaySettings::Intensity::High;
    EXPECT_NE(s, asRead);
    // Bar 0x01 is written back as 0xFF, and High is written as 0x0A even though it was read from
    // 9.
    EXPECT_EQ(DisplaySettingsBytes(s), QByteArray("\xFF\x62\xFE\xB4\x01\x0A\x07\x0A", 8));
    s.threshold = QStringLiteral("loud");
    // A threshold that is not a number, or 300, is written as 105.
    EXPECT_EQ(uint8_t(DisplaySettingsBytes(s)[1]), 105);
    s.threshold = QStringLiteral("300");
    EXPECT_EQ(uint8_t(DisplaySettingsBytes(s)[1]), 105);
}

} // namespace
