/*
 * Exercises the slot-editing helpers on DaySlots values, whose seven fields, as the hints show,
 * are PrevAttenuation, Start1, Att1, Start2, Att2, Start3 and Att3. Starts are counted in quarter
 * hours and attenuations in dB. The guard and change tests pick a field by its up/down number, 1
 * to 3 for the starts and 4 to 6 for the attenuations. Other tests draw a day as four bars, render
 * times, levels and hints, and fill a day's first field from the previous day.
 */
#include <core/SlotEditing.h>

#include <gtest/gtest.h>

using namespace lmt::config;

// Each start must stay strictly between its neighbours, so Start1 at 29 cannot step up onto
// Start2's 30, and Start3 may reach at most 95. An attenuation stays within 0..20, yet an Att3 of
// 25 may still step up, towards the range.
TEST(SlotEditing, Guards) {
    struct Case {
        DaySlots day;
        int upDown;
        bool up;
        bool allowed;
    } cases[] = {
        // Start1 cannot reach Start2, nor go below 1.
        {{10, 28, 0, 30, 5, 92, 10}, 1, true, true},
        {{10, 29, 0, 30, 5, 92, 10}, 1, true, false},
        {{10, 2, 0, 30, 5, 92, 10}, 1, false, true},
        {{10, 1, 0, 30, 5, 92, 10}, 1, false, false},
        // Start2 between its neighbours.
        {{10, 28, 0, 90, 5, 92, 10}, 2, true, true},
        {{10, 28, 0, 91, 5, 92, 10}, 2, true, false},
        {{10, 28, 0, 29, 5, 92, 10}, 2, false, false},
        // Start3 not beyond 23:45.
        {{10, 28, 0, 76, 5, 94, 10}, 3, true, true},
        {{10, 28, 0, 76, 5, 95, 10}, 3, true, false},
        {{10, 28, 0, 76, 5, 77, 10}, 3, false, false},
        // Attenuations 0..20; up is less attenuation.
        {{10, 28, 0, 76, 5, 92, 10}, 4, true, false},
        {{10, 28, 1, 76, 5, 92, 10}, 4, true, true},
        {{10, 28, 0, 76, 19, 92, 10}, 5, false, true},
        {{10, 28, 0, 76, 20, 92, 10}, 5, false, false},
        {{10, 28, 0, 76, 5, 92, 25}, 6, false, false},
        {{10, 28, 0, 76, 5, 92, 25}, 6, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllowSlotChange(c.day, c.upDown, c.up), c.allowed)
            << "UpDown" << c.upDown << (c.up ? " up" : " down") << " start1 " << int(c.day.Start1);
}

TEST(SlotEditing, ChangesAndPositions) {
    // A default DaySlots is {10, 28, 0, 76, 5, 92, 10}. Stepping Start1 up gives 29, Att3 up gives
    // 9, and Att1 down gives 1.
    DaySlots d;
    ApplySlotChange(d, 1, true);
    ApplySlotChange(d, 6, true);
    ApplySlotChange(d, 4, false);
    EXPECT_EQ(d, (DaySlots{10, 29, 1, 76, 5, 92, 9}));
    // Attenuation fields report their negated value (Att1 1 gives -1, Att3 9 gives -9), in line
    // with up meaning less attenuation.
    EXPECT_EQ(UpDownPosition(d, 1), 29);
    EXPECT_EQ(UpDownPosition(d, 4), -1);
    EXPECT_EQ(UpDownPosition(d, 6), -9);
}

TEST(SlotEditing, DefaultGraph) {
    // The canvas gives each quarter 3 px (96 × 3 = 288) and is 140 px tall. Slot 0 spans 28
    // quarters, which is 84 px, and its 10 dB gives 140 × (20 − 10) / 20 = 70 px.
    EXPECT_EQ(SlotCanvas(), QRect(296, 13, 288, 140));
    const auto bars = SlotBars(DaySlots{});
    const int widths[] = {84, 144, 48, 12};
    const int heights[] = {70, 140, 105, 70};
    int left = 296;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[i].width(), widths[i]) << "TS" << i;
        EXPECT_EQ(bars[i].height(), heights[i]) << "TS" << i;
        EXPECT_EQ(bars[i].left(), left) << "TS" << i;
        EXPECT_EQ(bars[i].top() + bars[i].height(), 153) << "TS" << i; // on the bottom edge
        left += widths[i];
    }
    EXPECT_EQ(left, 296 + 288);
}

TEST(SlotEditing, FullAttenuationIsAnEmptyBar) {
    // An attenuation of 20 dB leaves a bar with no height.
    const auto bars = SlotBars(DaySlots{20, 28, 20, 76, 5, 92, 30});
    EXPECT_EQ(bars[0].height(), 0);
    EXPECT_EQ(bars[1].height(), 0);
    EXPECT_EQ(bars[3].height(), 0); // beyond 20 dB: no negative bar
}

TEST(SlotEditing, TimesAndHints) {
    // 79 quarters is 19 hours and 3 quarters, which gives 19:45 with no leading zero on the hour.
    EXPECT_EQ(QuarterText(28), QStringLiteral("7:00"));
    EXPECT_EQ(QuarterText(79), QStringLiteral("19:45"));
    EXPECT_EQ(QuarterText(1), QStringLiteral("0:15"));
    lmt::ProgramLanguage english;
    const DaySlots d;
    EXPECT_EQ(SlotHint(d, 0, english),
              QStringLiteral("TimeSlot 0 from 0:00 to 7:00 attenuation: 10 dB"));
    EXPECT_EQ(SlotHint(d, 2, english),
              QStringLiteral("TimeSlot 2 from 19:00 to 23:00 attenuation: 5 dB"));
    EXPECT_EQ(SlotHint(d, 3, english),
              QStringLiteral("TimeSlot 3 from 23:00 to 0:00 attenuation: 10 dB"));
    lmt::ProgramLanguage dutch(lmt::Dutch);
    EXPECT_EQ(SlotHint(d, 1, dutch), QStringLiteral("Tijdslot 1 van 7:00 tot 19:00 demping: 0 dB"));
}

// One way to write a level: a real minus, a blank and the unit.
TEST(SlotEditing, DbText) {
    const lmt::ProgramLanguage english, dutch(lmt::Dutch);
    EXPECT_EQ(DbText(0, english), QStringLiteral("0 dB"));
    EXPECT_EQ(DbText(-5, english), QString::fromUtf8("\u22125 dB"));
    EXPECT_EQ(DbText(-20, dutch), QString::fromUtf8("\u221220 dB"));
    EXPECT_EQ(DbText(3, dutch), QStringLiteral("3 dB"));
}

TEST(SlotEditing, SelectAndCopyDays) {
    ConfigImage image;
    image.Days[6].Att3 = 15; // Saturday
    // Sunday, index 0, takes its first field from Saturday's Att3, wrapping round the week.
    SelectDay(image, 0);
    EXPECT_EQ(image.Days[0].PrevAttenuation, 15);

    image.Days[1] = {1, 10, 2, 20, 3, 30, 4}; // Monday
    image.Days[4].Att3 = 12;                  // Thursday
    const ConfigImage before = image;
    // Copying a day onto itself leaves every day unchanged.
    CopyDay(image, 1, 1);
    EXPECT_EQ(image.Days, before.Days);
    CopyDay(image, 1, 5);
    // Whatever CopyDay put into Friday's first field, selecting Friday sets it from Thursday's
    // Att3 of 12; the other six fields come from Monday.
    SelectDay(image, 5);
    EXPECT_EQ(image.Days[5], (DaySlots{12, 10, 2, 20, 3, 30, 4}));
}
