/*
 * Checks the memory image the simulator starts from. FillFactoryImage writes the limiter's
 * external and internal memory for a given date and serial number, and FactoryDisplayMemory
 * returns the display unit's bank. Each test reads the filled image through the fixture's Ext
 * helper and checks that every record holds values in the ranges and formats its reader accepts.
 * The fixture's clock only backs the MemoryImage; the image is built for the fixed date of 10
 * March 2025.
 */
#include <lmt9/FactoryImage.h>
#include <lmt9/MemoryLayout.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

namespace L = layout;

// Every record a client dialog reads holds data that dialog accepts.
class FactoryImageTest : public ::testing::Test {
protected:
    // Members are initialised before the constructor body runs, so the fill sees both the memory
    // and the set date. The serial 100234 is 0x01878A, which is stored as the three bytes 01 87 8A
    // that IdentityRecords expects.
    FactoryImageTest() { FillFactoryImage(memory, today, 100234); }
    // Copies n consecutive external bytes, starting at the linear address at.
    std::vector<uint8_t> Ext(int at, int n) const {
        std::vector<uint8_t> v;
        for (int i = 0; i < n; ++i)
            v.push_back(memory.External(at + i));
        return v;
    }
    ManualClock clock;
    MemoryImage memory{clock};
    QDate today{2025, 3, 10};
};

TEST_F(FactoryImageTest, SettingsLieInTheAdjusterRanges) {
    const auto s = Ext(0, 10);
    // Bytes 2 and 6 are not range-checked here.
    EXPECT_GE(s[0], 70);
    EXPECT_LE(s[0], 120);
    EXPECT_GE(s[1], 112);
    EXPECT_LE(s[1], 228);
    EXPECT_EQ(s[3], L::ConfigValid);
    EXPECT_GE(s[4], 92);
    EXPECT_LE(s[4], 228);
    EXPECT_GE(s[5], 92);
    EXPECT_LE(s[5], 192);
    EXPECT_GE(s[7], 5);
    EXPECT_LE(s[7], 180);
    EXPECT_GE(s[8], 2);
    EXPECT_LE(s[8], 240);
    EXPECT_GE(s[9], 2);
    EXPECT_LE(s[9], 60);
}

TEST_F(FactoryImageTest, TimeSlotsAreValidDays) {
    for (int d = 0; d < 7; ++d) {
        SCOPED_TRACE(d);
        // Each day has eight time bytes (three hour and minute pairs, then two zero bytes) and
        // four attenuation bytes (three used, then a zero).
        const auto t = Ext(L::SlotTimes + 8 * d, 8);
        const auto a = Ext(L::SlotAttenuations + 4 * d, 4);
        int previous = -1;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(t[2 * k], 23);
            EXPECT_LE(t[2 * k + 1], 59);
            // For example, 07:30 counts as 450 minutes, so a next slot at 07:30 or earlier would
            // fail the check below.
            const int minute = t[2 * k] * 60 + t[2 * k + 1];
            EXPECT_GT(minute, previous); // strictly increasing, as the dialog demands
            previous = minute;
            EXPECT_LE(a[k], 30);
        }
        EXPECT_EQ(t[6], 0);
        EXPECT_EQ(t[7], 0);
        EXPECT_EQ(a[3], 0);
    }
}

TEST_F(FactoryImageTest, DstTableCovers2004To2035) {
    // The documented 2004 record: 28 March to 31 October.
    EXPECT_EQ(Ext(L::DstTable, 8), (std::vector<uint8_t>{4, 3, 28, 2, 4, 10, 31, 3}));
    for (int i = 0; i < L::DstRecords; ++i) {
        SCOPED_TRACE(i);
        // Record i is for the year 2004 + i. r[0] and r[4] hold the year less 2000, r[1] and r[2]
        // the start month and day, and r[5] and r[6] the end month and day; r[3] and r[7] are not
        // checked.
        const auto r = Ext(L::DstTable + 8 * i, 8);
        EXPECT_EQ(r[0], 4 + i);
        EXPECT_EQ(r[4], r[0]);
        const QDate start(2000 + r[0], r[1], r[2]);
        const QDate end(2000 + r[0], r[5], r[6]);
        ASSERT_TRUE(start.isValid() && end.isValid());
        // Qt numbers Sunday as 7, so both change-over days must be Sundays.
        EXPECT_EQ(start.dayOfWeek(), 7);
        EXPECT_EQ(end.dayOfWeek(), 7);
        EXPECT_LT(start, end);
    }
}

TEST_F(FactoryImageTest, IdentityRecords) {
    EXPECT_EQ(Ext(L::SerialNumber, 3), (std::vector<uint8_t>{0x01, 0x87, 0x8A}));
    EXPECT_EQ(memory.External(L::LanguageCode), 1);
    EXPECT_EQ(Ext(L::DayTexts, 4), (std::vector<uint8_t>{'S', 'u', 'M', 'o'}));

    // Owner: five texts of at most 30 characters, ended by 0.
    for (int f = 0; f < 5; ++f) {
        // Owner fields are 30 bytes apart. Each must start with a character and hold a 0 somewhere
        // within its 30 bytes.
        const auto field = Ext(L::Owner + 30 * f, 30);
        EXPECT_NE(field[0], 0);
        EXPECT_NE(std::find(field.begin(), field.end(), 0), field.end());
    }

    // Graduation date: a valid date after today.
    const QDate graduation(2000 + memory.Internal(L::GraduationDate),
                           memory.Internal(L::GraduationDate + 1),
                           memory.Internal(L::GraduationDate + 2));
    // The graduation date is three internal bytes: the year less 2000, the month and the day.
    EXPECT_GT(graduation, today);
    EXPECT_NE(memory.Internal24(L::AliveTime), 0u);
    // 0xFF is the latch's cleared value, the one a client writes to release the cover mute.
    EXPECT_EQ(memory.Internal(L::CoverMuteLatch), 0xFF);
}

TEST_F(FactoryImageTest, UploadHistoryHasListableEntriesAndErasedOnes) {
    int listable = 0;
    for (int k = 0; k < L::HistoryEntries; ++k) {
        // History entries are 200 bytes apart, and a first byte of 0xFF marks an erased entry.
        const int f = L::UploadHistory + 200 * k;
        const auto head = Ext(f, 9);
        if (head[0] == 0xFF)
            continue; // erased
        ++listable;
        EXPECT_TRUE(QDate(2000 + head[0], head[1], head[2]).isValid());
        EXPECT_LT(QDate(2000 + head[0], head[1], head[2]), today);
        EXPECT_LT(head[3], 24);
        EXPECT_LT(head[4], 60);
        EXPECT_LE(head[8], 0x0F);
        // Identity fields padded with blanks, no 0 bytes.
        const auto identity = Ext(f + 16, 184);
        EXPECT_EQ(std::count(identity.begin(), identity.end(), 0), 0);
        EXPECT_EQ(identity[29], ' ');
    }
    // Between two and four entries must be listable.
    EXPECT_GE(listable, 2);
    EXPECT_LT(listable, 5);
}

TEST_F(FactoryImageTest, OneServiceNoteAndFreeSlots) {
    const auto slot = Ext(L::Notes, 200);
    const int length = slot[0];
    ASSERT_GE(length, 1);
    ASSERT_LE(length, 200);
    // The note text runs from byte 1 to the first 0 byte, followed by a second part that ends at a
    // 1 byte. slot[0] counts both parts without their end bytes. For example, a 0 at index 11 and
    // a 1 at index 20 need a length of 10 + 8 = 18.
    const auto zero = std::find(slot.begin() + 1, slot.end(), 0);
    const auto one = std::find(zero, slot.end(), 1);
    ASSERT_NE(one, slot.end());
    EXPECT_EQ(int(zero - slot.begin() - 1) + int(one - zero - 1), length);
    // Every other note slot starts with 0xFF, which marks it as free.
    for (int k = 1; k < L::NoteSlots; ++k)
        EXPECT_EQ(memory.External(L::Notes + 200 * k), 0xFF);
}

TEST(DisplayMemory, FactorySettingsAreOnesTheDialogKnows) {
    namespace D = layout::display;
    const auto m = FactoryDisplayMemory();
    // Both of these settings are 255. The mic correction lies in the same 112 to 228 range as byte
    // 1 of the limiter's settings.
    EXPECT_EQ(m[D::BarFunction], 255);
    EXPECT_EQ(m[D::Weighting], 255);
    EXPECT_GE(m[D::MicCorrection], 112);
    EXPECT_LE(m[D::MicCorrection], 228);
    EXPECT_GE(m[D::IntegrationTime], 1);
    EXPECT_LE(m[D::IntegrationTime], 90);
}

} // namespace
} // namespace lmt::sim::test
