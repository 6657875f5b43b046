/*
 * Tests the translation between a ConfigImage and the limiter's formats: ApplyDeviceTable reads a
 * DeviceTable of numbers into day slots and bypass periods, BuildWriteTable and BuildWriteDate
 * build the checksummed text commands, and the year and DST helpers encode single fields. The
 * table holds nine numbers per limiter day from index 0, Monday first, then six numbers per bypass
 * period from index 63 = 7 × 9.
 */
#include <core/ConfigImage.h>
#include <core/DeviceTable.h>

#include <gtest/gtest.h>

#include "ConfigTestData.h"

using namespace lmt::config;
using namespace lmt::config::testdata;

namespace {

// The 120 bypass numbers of a table with `period` (0-based) set to `six`.
DeviceTable TableWithPeriod(int period, std::array<std::uint8_t, 6> six) {
    DeviceTable t{};
    for (int i = 0; i < 6; ++i)
        t[size_t(63 + period * 6 + i)] = six[size_t(i)];
    return t;
}

} // namespace

TEST(DeviceTable, BypassDatesFromTheLimiter) {
    // The six numbers are start year, month, day, then end year, month and day, each year in two
    // digits; any number that makes no date disables the period and sets it from Today to the next
    // day.
    struct Case {
        std::array<std::uint8_t, 6> six;
        bool enabled;
        QDate start, end;
    } cases[] = {
        {{4, 12, 31, 5, 1, 1}, true, QDate(2004, 12, 31), QDate(2005, 1, 1)},
        {{99, 5, 1, 0, 1, 2}, true, QDate(1999, 5, 1), QDate(2000, 1, 2)},
        {{96, 1, 1, 97, 1, 1}, true, QDate(2096, 1, 1), QDate(1997, 1, 1)},
        {{5, 13, 1, 5, 12, 1}, false, Today, Today.addDays(1)}, // start month 13
        {{5, 1, 1, 5, 2, 0}, false, Today, Today.addDays(1)},   // end day 0
        {{5, 2, 30, 5, 3, 1}, false, Today, Today.addDays(1)},  // 30 February
        {{100, 1, 1, 5, 3, 1}, false, Today, Today.addDays(1)}, // year above 99
        {{0, 0, 0, 0, 0, 0}, false, Today, Today.addDays(1)},   // unused
    };
    for (const Case& c : cases) {
        ConfigImage image = Defaults();
        ApplyDeviceTable(image, TableWithPeriod(4, c.six), Today);
        const BypassPeriod& p = image.Bypass[4];
        EXPECT_EQ(p.Enabled, c.enabled) << int(c.six[0]) << "-" << int(c.six[1]);
        EXPECT_EQ(p.Start, c.start) << int(c.six[0]) << "-" << int(c.six[1]);
        EXPECT_EQ(p.End, c.end) << int(c.six[0]) << "-" << int(c.six[1]);
    }
}

TEST(DeviceTable, SlotsMapMondayFirstAndKeepPrevAttenuation) {
    DeviceTable t{};
    for (int d = 0; d < 7; ++d) { // limiter day d+1, Monday first
        // Per day: attenuation, hour and minute for each of three slots; the first attenuation is
        // the day's index, so the day mapping shows in Att1.
        const std::uint8_t day[9] = {std::uint8_t(d), 7, 14, 5, 19, 45, 10, 23, 59};
        std::copy(day, day + 9, t.begin() + d * 9);
    }
    ConfigImage image = Defaults();
    image.Days[1].PrevAttenuation = 17;
    ApplyDeviceTable(image, t, Today);
    EXPECT_EQ(image.Days[1].Att1, 0);    // Monday
    EXPECT_EQ(image.Days[0].Att1, 6);    // Sunday is the limiter's day 7
    EXPECT_EQ(image.Days[6].Att1, 5);    // Saturday
    // Start values are quarter hours with the minutes rounded down: 7 × 4 = 28, 19 × 4 + 3 = 79,
    // 23 × 4 + 3 = 95.
    EXPECT_EQ(image.Days[1].Start1, 28); // 7:14 -> 7:00
    EXPECT_EQ(image.Days[1].Start2, 79); // 19:45
    EXPECT_EQ(image.Days[1].Start3, 95); // 23:59 -> 23:45
    // The table has no field for it, so the image's 17 survives.
    EXPECT_EQ(image.Days[1].PrevAttenuation, 17);
}

TEST(DeviceTable, WriteTableCommandLayout) {
    ConfigImage image = Defaults();
    image.DstBaseYear = 2007;
    image.Days[1] = {0, 28, 1, 76, 2, 92, 3}; // Monday
    image.Days[0] = {0, 4, 9, 8, 8, 12, 7};   // Sunday
    image.Bypass[0] = {QDate(2004, 12, 31), QDate(2005, 1, 1), true};
    image.Bypass[1] = {QDate(1999, 5, 1), QDate(2093, 12, 31), true};
    image.Bypass[2] = {QDate(2010, 1, 1), QDate(2010, 1, 2), false};
    image.Dst[1] = {3, 10, false};
    image.Dst[2] = {11, 12, true}; // start month above 9 is corrected to 9
    image.OperatorName = QStringLiteral("An operator whose name runs to forty chars");
    const QByteArray cmd = BuildWriteTable(image, QDate(2025, 6, 10));

    // ":WT", the fields, then two hex checksum characters covering the first 479.
    ASSERT_EQ(cmd.size(), 481);
    EXPECT_TRUE(CommandFits(cmd));
    EXPECT_EQ(cmd.left(3), ":WT");
    // Monday's nine numbers come first at 3, Sunday's last at 3 + 6 × 18 = 111.
    EXPECT_EQ(cmd.mid(3, 18), "010700021900032300");          // Monday: the first nine numbers
    EXPECT_EQ(cmd.mid(3 + 6 * 18, 18), "090100080200070300"); // Sunday: the last nine
    // Bypass periods begin at 3 + 7 × 18 = 129, twelve digits each: start then end as two-digit
    // year, month and day.
    EXPECT_EQ(cmd.mid(129, 12), "041231050101");
    EXPECT_EQ(cmd.mid(141, 12), "990501931231"); // 1999 as 99, 2093 as 93
    EXPECT_EQ(cmd.mid(153, 12), "000000000000"); // disabled
    // 129 + 20 × 12 = 369: the DST base year follows the twenty bypass periods.
    EXPECT_EQ(cmd.mid(369, 2), "07");            // DST base year
    // Each DST rule takes two characters from 371, so the 35 rules end at 441, where the operator
    // name begins.
    EXPECT_EQ(cmd.mid(371, 6), "370099");        // enabled 3..10, disabled, 9..12
    // BuildWriteTable corrects the image it is given, not only the command.
    EXPECT_EQ(image.Dst[2].StartMonth, 9);
    EXPECT_EQ(cmd.mid(441, 32), "An operator whose name runs to f");
    EXPECT_EQ(cmd.mid(473, 6), "250610");
    EXPECT_EQ(Checksum(cmd.left(479)), DecodeHexPair(cmd[479], cmd[480]));
}

TEST(DeviceTable, EmptyOperatorGivesBlanks) {
    ConfigImage image = Defaults();
    const QByteArray cmd = BuildWriteTable(image, Today);
    EXPECT_EQ(cmd.mid(441, 32), QByteArray(32, ' '));
}

TEST(DeviceTable, NumbersThatDoNotFitAreCaught) {
    ConfigImage image = Defaults();
    image.Days[3].Att2 = 150; // only a file or a limiter can give this
    // 150 needs three digits where a number gets two, and CommandFits reports that.
    EXPECT_FALSE(CommandFits(BuildWriteTable(image, Today)));
}

TEST(DeviceTable, WriteDateCommand) {
    const QByteArray cmd = BuildWriteDate(QDateTime(QDate(2025, 6, 15), QTime(9, 5, 7)));
    EXPECT_EQ(cmd.size(), 18);
    EXPECT_EQ(cmd.left(16), ":WD7250615090507"); // a Sunday is 7
    EXPECT_EQ(cmd, WithChecksum(":WD7250615090507"));
    // 16 June 2025 is a Monday, coded 1.
    EXPECT_EQ(BuildWriteDate(QDateTime(QDate(2025, 6, 16), QTime(0, 0))).mid(3, 1), "1");
}

TEST(DeviceTable, YearRules) {
    struct Case {
        int year, command, bypass;
    } cases[] = {{1993, 93, -1}, {1999, 99, 99}, {2000, 0, 0},   {2007, 7, 7},
                 {2093, 93, 93}, {2099, 99, 99}, {1992, 248, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CommandYear(c.year), c.command) << c.year;
        if (c.bypass >= 0) {
            EXPECT_EQ(BypassCommandYear(c.year), c.bypass) << c.year;
        }
    }
    // Table years up to 96 are read as 20xx, 97 to 99 as 19xx.
    EXPECT_EQ(BypassYearFromTable(96), 2096);
    EXPECT_EQ(BypassYearFromTable(97), 1997);
}

TEST(DeviceTable, DstRuleBytes) {
    struct Case {
        DstRule rule;
        int byte;
    } cases[] = {{{3, 10, true}, 0x37},
                 {{3, 10, false}, 0x00},
                 {{9, 12, true}, 0x99},
                 {{1, 4, true}, 0x11},
                 {{12, 12, true}, 0x99}};
    // A disabled rule gives 0, and a start month of 12 gives the same byte as 9 to 12.
    for (Case c : cases)
        EXPECT_EQ(DstRuleByte(c.rule), c.byte);
}
