/*
 * Tests the 538-byte configuration file: EncodeConfigFile and DecodeConfigFile turn a ConfigImage
 * into bytes and back, and SaveConfigFile and LoadConfigFile do the same through a path. Decoding
 * fills only the day slots and bypass periods, uses the given date to replace bypass dates it
 * cannot use, and leaves the image untouched when it refuses the bytes. The layout used below:
 * four leading zero bytes, seven 12-byte day records from offset 4, twenty 20-byte bypass periods
 * from 88, then 32 blanks from 488.
 */
#include <core/ConfigFile.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ConfigTestData.h"

using namespace lmt::config;
using namespace lmt::config::testdata;

namespace {

// Writes bypass period p straight into encoded bytes: start year low byte first, month and day at
// 0 to 3, the end likewise at 9 to 12, and the enabled byte at 18; 2005 is stored as 0xD5, 0x07.
void PutPeriod(QByteArray& b, int p, int sy, int sm, int sd, int ey, int em, int ed, char enabled) {
    const int at = 88 + 20 * p;
    b[at] = char(sy & 0xFF);
    b[at + 1] = char(sy >> 8);
    b[at + 2] = char(sm);
    b[at + 3] = char(sd);
    b[at + 9] = char(ey & 0xFF);
    b[at + 10] = char(ey >> 8);
    b[at + 11] = char(em);
    b[at + 12] = char(ed);
    b[at + 18] = enabled;
}

} // namespace

TEST(ConfigFile, LayoutOfASavedFile) {
    ConfigImage image = Defaults();
    // Starts count quarter hours from midnight: 29 = 4 × 7 + 1 is 7:15, which the file below holds
    // as hour 7, minute 15 beside attenuation 3.
    image.Days[2] = {4, 29, 3, 77, 6, 93, 12}; // Tuesday 7:15, 19:15, 23:15
    image.Bypass[1] = {QDate(2006, 7, 14), QDate(2006, 7, 15), true};
    const QByteArray b = EncodeConfigFile(image);
    ASSERT_EQ(b.size(), 538);
    EXPECT_EQ(b.left(4), QByteArray(4, '\0'));
    // Tuesday's record begins at 4 + 2 × 12 = 28; each slot is attenuation, a byte left 0 here,
    // hour and minute.
    EXPECT_EQ(b.mid(4 + 24, 12),
              QByteArray("\x03\x00\x07\x0F\x06\x00\x13\x0F\x0C\x00\x17\x0F", 12));
    // Period 1 sits at 88 + 20 = 108: 0xD6 0x07 is 2006, then month 7 and day 14; the end date
    // follows at +9 and the enabled 1 at +18.
    EXPECT_EQ(b.mid(108, 20),
              QByteArray("\xD6\x07\x07\x0E\0\0\0\0\0\xD6\x07\x07\x0F\0\0\0\0\0\x01\0", 20));
    EXPECT_EQ(b.mid(88 + 18, 1), QByteArray(1, '\0')); // the first period is disabled
    EXPECT_EQ(b.mid(488, 32), QByteArray(32, ' '));
    EXPECT_EQ(b.at(520), '\0');
    // 538 − 17 = 521, so the marker text and its seven zero bytes follow the single zero at 520.
    EXPECT_EQ(b.right(17), QByteArray("#LUMOR LMT") + QByteArray(7, '\0'));
}

TEST(ConfigFile, SaveAndLoadKeepSlotsAndBypassOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.lmt"));
    ConfigImage saved = Defaults();
    saved.Days[5] = {9, 1, 20, 2, 0, 95, 19};
    saved.Bypass[19] = {QDate(2093, 12, 30), QDate(2093, 12, 31), true};
    ASSERT_TRUE(SaveConfigFile(path, saved));
    EXPECT_EQ(QFile(path).size(), 538);

    // The image loaded into carries DST, device and previous-attenuation values unlike the saved
    // one, so the checks below show the load leaves them as they were.
    ConfigImage loaded = Defaults();
    loaded.DstBaseYear = 2030;
    loaded.Dst[4] = {5, 6, false};
    loaded.Device.LastUpdatedBy = QStringLiteral("someone");
    for (DaySlots& d : loaded.Days)
        d.PrevAttenuation = 3;
    ASSERT_TRUE(LoadConfigFile(path, loaded, Today));
    for (int d = 0; d < 7; ++d) {
        DaySlots expected = saved.Days[size_t(d)];
        expected.PrevAttenuation = 3; // not in the file
        EXPECT_EQ(loaded.Days[size_t(d)], expected) << d;
    }
    EXPECT_EQ(loaded.Bypass, saved.Bypass);
    EXPECT_EQ(loaded.DstBaseYear, 2030);
    EXPECT_EQ(loaded.Dst[4], (DstRule{5, 6, false}));
    EXPECT_EQ(loaded.Device.LastUpdatedBy, QStringLiteral("someone"));
}

TEST(ConfigFile, LoadReplacesInvalidDatesButKeepsTheFlag) {
    QByteArray b = EncodeConfigFile(Defaults());
    // Only the end is out of range: it becomes the day after Today, while the valid start and the
    // enabled flag stay.
    PutPeriod(b, 2, 2005, 6, 1, 2097, 1, 1, 1);  // end beyond 2096
    PutPeriod(b, 3, 1996, 6, 1, 2005, 2, 29, 1); // start before 1997, end does not exist
    // The dates are valid and kept, but the enabled byte 2 reads as disabled.
    PutPeriod(b, 4, 2005, 6, 1, 2005, 6, 2, 2);  // only 1 means enabled
    ConfigImage image = Defaults();
    ASSERT_TRUE(DecodeConfigFile(b, image, Today));
    EXPECT_EQ(image.Bypass[2], (BypassPeriod{QDate(2005, 6, 1), Today.addDays(1), true}));
    EXPECT_EQ(image.Bypass[3], (BypassPeriod{Today, Today.addDays(1), true}));
    EXPECT_EQ(image.Bypass[4], (BypassPeriod{QDate(2005, 6, 1), QDate(2005, 6, 2), false}));
}

TEST(ConfigFile, MarkerAndLengthAreNotChecked) {
    ConfigImage source = Defaults();
    source.Days[0].Att1 = 20;
    // The 488 bytes end with the last bypass period: no blanks and no marker, yet decoding
    // succeeds.
    QByteArray b = EncodeConfigFile(source).left(488); // just the tables
    ConfigImage image = Defaults();
    ASSERT_TRUE(DecodeConfigFile(b, image, Today));
    EXPECT_EQ(image.Days[0].Att1, 20);

    // Shorter than the last bypass period: refused, nothing changes.
    ConfigImage untouched = Defaults();
    // 487 bytes cut the last period short, so decoding fails and Att1 keeps its default 0.
    EXPECT_FALSE(DecodeConfigFile(b.left(487), untouched, Today));
    EXPECT_EQ(untouched.Days[0].Att1, 0);
}

TEST(ConfigFile, MissingFileIsReported) {
    ConfigImage image = Defaults();
    QString error;
    EXPECT_FALSE(LoadConfigFile(QStringLiteral("/nonexistent/x.lmt"), image, Today, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SaveConfigFile(QStringLiteral("/nonexistent/x.lmt"), image, &error));
}

// Values the limiter cannot take are refused with the field named, and the
// image stays as it was: nothing of such a file gets uploaded.
TEST(ConfigFile, ValuesOutOfRangeAreRefusedWithTheFieldNamed) {
    struct Row {
        int day, slot, offset; // offset in the slot: 0 attenuation, 2 hour, 3 minute
        int value;
        const char* error; // nullptr: accepted
    } rows[] = {
        {0, 0, 0, 99, "Sunday time slot 1: attenuation 99 is out of range (0 to 20)"},
        {2, 1, 2, 77, "Tuesday time slot 2: start 77:00 is not a time from 00:00 to 24:00"},
        {6, 2, 3, 60, "Saturday time slot 3: start 23:60 is not a time from 00:00 to 24:00"},
        {3, 2, 0, 20, nullptr},
        {3, 2, 2, 24, "Wednesday time slot 3: start 24:15 is not a time from 00:00 to 24:00"},
    };
    for (const Row& r : rows) {
        ConfigImage source = Defaults();
        // Gives Wednesday's third slot a minute of 15, so the row that sets the hour to 24 makes
        // 24:15.
        source.Days[3].Start3 = 93; // 23:15
        QByteArray b = EncodeConfigFile(source);
        // Byte 4 + 12 × day + 4 × slot + offset: the Tuesday row writes 77 at 4 + 24 + 4 + 2 = 34.
        b[4 + 12 * r.day + 4 * r.slot + r.offset] = char(r.value);
        ConfigImage image = Defaults();
        QString error;
        EXPECT_EQ(DecodeConfigFile(b, image, Today, &error), r.error == nullptr) << r.value;
        if (r.error) {
            EXPECT_EQ(error, QString::fromLatin1(r.error));
            // A refused file leaves every day as it was in the defaults.
            EXPECT_EQ(image.Days, Defaults().Days);
        }
    }
}
