// The log's table of contents and event records, and the event list built
// from them.

#include <core/EventLog.h>

#include <Language.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

using namespace lmt::client;

namespace {

// Each int is cut to a char, so values 128-255 become their byte patterns.
QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray r;
    for (int x : b)
        r.append(char(x));
    return r;
}

// Byte 0 packs the kind into the top three bits and the year less 2003 into the low five. For
// example, kind 4 in 2025 gives 4 << 5 | 22 = 0x96. March 9 follows, then the hour, minute and
// three extra bytes.
QByteArray Event(int kind, int hour, int minute, int b5 = 0, int b6 = 0, int b7 = 0) {
    return Bytes({kind << 5 | (2025 - 2003), 3, 9, hour, minute, b5, b6, b7});
}

QStringList Texts(const EventList& list) {
    QStringList t;
    for (const EventLine& l : list.lines)
        t << l.text;
    return t;
}

// Language 0 gives the English texts; service mode decides whether code lines always show.
EventList ListOf(std::initializer_list<QByteArray> records, bool service = false) {
    std::vector<LogEvent> events;
    for (const QByteArray& r : records)
        events.push_back(DecodeEventRecord(r));
    return BuildEventList(events, service, 0);
}

// Records with all zeros, 30 February or month 0 decode to nothing. The three valid days sort
// oldest first. Counts are capped: 200 events become 64 and 0x07D0 = 2000 samples become 1440. A
// normal day keeps position 0x1234, 12 events and 0x021C = 540 samples.
TEST(TableOfContents, UsedDaysOldestFirstCountsCapped) {
    std::vector<TocEntry> entries;
    const QByteArray records[] = {
        Bytes({25, 3, 9, 0x12, 0x34, 12, 0x02, 0x1C}), // 540 samples
        Bytes({0, 0, 0, 0, 0, 0, 0, 0}),               // unused
        Bytes({25, 2, 30, 0, 0, 5, 0, 10}),            // no such date
        Bytes({25, 0, 7, 0, 0, 5, 0, 10}),             // month 0
        Bytes({24, 12, 31, 0, 5, 200, 0x07, 0xD0}),    // 200 events, 2000 samples
        Bytes({25, 1, 4, 0, 9, 3, 0, 60}),
    };
    for (const QByteArray& r : records)
        if (const auto e = DecodeTocRecord(r))
            entries.push_back(*e);
    const auto sorted = SortToc(entries);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0], (TocEntry{QDate(2024, 12, 31), 5, 64, 1440}));
    EXPECT_EQ(sorted[1].date, QDate(2025, 1, 4));
    EXPECT_EQ(sorted[2], (TocEntry{QDate(2025, 3, 9), 0x1234, 12, 540}));
    EXPECT_EQ(TocText(QDate(2004, 1, 4), QLocale(QLocale::English)),
              QStringLiteral("Sun 4 January 2004"));
}

TEST(TableOfContents, EventReadsStayInsideTheTable) {
    // Position 6142 lies at 0x4000 + 8 * 6142 = 0xFFF0. The second read is 0xFFF8, and the third
    // wraps back to 0x4000. The ring therefore holds 6144 eight-byte records up to 0x10000.
    const auto reads = EventReads({QDate(2025, 3, 9), 6142, 4, 10});
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[0].address, 0x4000 + 8 * 6142);
    EXPECT_EQ(reads[1].address, 0xFFF8);
    EXPECT_EQ(reads[2].address, 0x4000); // the table is a ring
    EXPECT_EQ(reads[3].address, 0x4008);
    // A day with zero events needs no reads at all.
    EXPECT_TRUE(EventReads({QDate(2025, 3, 9), 10, 0, 10}).empty());
}

TEST(EventRecord, PoweredUpOnTheFifthOfOctober2007) {
    // Byte 0x24 is 001 00100 in binary: kind 1 and year 2003 + 4 = 2007. The hour 21 and minute 7
    // follow month and day.
    const LogEvent e = DecodeEventRecord(Bytes({0x24, 10, 5, 21, 7, 0, 0, 0}));
    EXPECT_EQ(e.kind, EventKind::PoweredUp);
    EXPECT_EQ(e.year, 2007);
    EXPECT_EQ(e.month, 10);
    EXPECT_EQ(e.day, 5);
    EXPECT_EQ(Texts(BuildEventList({e}, false, 0)), QStringList{"21:07 Powered-up"});
}

// These rows feed three status bytes of a kind-2 event at 20:05, plus the service flag, and list
// the lines expected.
struct StatusRow {
    int b5, b6, b7;
    bool service;
    QStringList lines;
};

class StatusEvents : public ::testing::TestWithParam<StatusRow> {};

TEST_P(StatusEvents, ErrorTextAndCodeLine) {
    const StatusRow& row = GetParam();
    EXPECT_EQ(Texts(ListOf({Event(2, 20, 5, row.b5, row.b6, row.b7)}, row.service)), row.lines);
}

// Some codes add an "Errorcode" line (0x41, 0x28, config 0x05), while 0x40 alone does not. Service
// mode adds it even to "LMT OK". Status2 0x02 with status3 9 gives only the code line.
INSTANTIATE_TEST_SUITE_P(
    Rows, StatusEvents,
    ::testing::Values(
        StatusRow{0x40, 0, 0, false, {"20:05 Error: Cover open"}},
        StatusRow{
            0x41, 0, 0, false, {"20:05 Error: Powersupply failure", "Errorcode: $41 $00 $00 "}},
        StatusRow{0, 0x20, 0, false, {"20:05 LMT OK"}},
        StatusRow{0, 0, 0, true, {"20:05 LMT OK", "Errorcode: $00 $00 $00 "}},
        StatusRow{0x08, 0, 0, false, {"20:05 Error: Microphone failed"}},
        StatusRow{0x28, 0, 0, false, {"20:05 Error: Hardware failure", "Errorcode: $28 $00 $00 "}},
        StatusRow{0, 0x10, 0, false, {"20:05 Error: Hardware failure"}},
        StatusRow{0x80, 0, 7, false, {"20:05 Error: Memory full"}},
        StatusRow{0, 0x05, 0, false, {"20:05 Error: Config. invalid", "Errorcode: $00 $05 $00 "}},
        StatusRow{0, 0x24, 0, false, {"20:05 Error: Not graduated"}},
        StatusRow{0, 0x02, 9, false, {"Errorcode: $00 $02 $09 "}}));

TEST(EventList, ErrorsAreMarkedAndKnownCodesExplained) {
    // Code 0x41 explains both bits it carries, power supply and cover, even though its event line
    // names only the power supply.
    const EventList list = ListOf({Event(2, 20, 5, 0x41, 0, 0)}, false);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_TRUE(list.lines[0].error);
    EXPECT_EQ(list.lines[0].colour, LineColour::Blue); // the log's own colour stays
    EXPECT_EQ(list.lines[1].text, QStringLiteral("Errorcode: $41 $00 $00 "));
    EXPECT_TRUE(list.lines[1].error);
    EXPECT_EQ(list.lines[1].meaning, QStringLiteral("Powersupply failure, Cover open"));
    // A code with no known bit has nothing to explain; "LMT OK" is no error.
    const EventList ok = ListOf({Event(2, 20, 5, 0, 0, 0)}, true);
    ASSERT_EQ(ok.lines.size(), 2u);
    EXPECT_FALSE(ok.lines[0].error);
    EXPECT_FALSE(ok.lines[1].error);
    EXPECT_TRUE(ok.lines[1].meaning.isEmpty());
    EXPECT_EQ(ErrorCodeMeaning(0, 0x05, lmt::Dutch),
              QStringLiteral("Config. ongeldig, Niet geijkt"));
}

// Kind-4 events carry seconds in b5 and the kind of sanction in b6. The 12-second sanction sorts
// before the 45-second end although it comes second. b6 value 7 produces no line. The active
// event's bytes 0x01 0x80 0x05 give one period, 0x018005, starting at minute 18 * 60 = 1080.
TEST(EventList, DayInTimeOrderWithColoursAndPeriods) {
    const EventList list = ListOf({
        Event(4, 21, 30, 45, 0), // sanction ended, 45 s
        Event(4, 21, 30, 12, 1), // sanction at 12 s sorts first
        Event(0, 18, 0, 0x01, 0x80, 0x05), Event(1, 18, 0), Event(3, 19, 15), Event(4, 22, 0, 3, 3),
        Event(4, 22, 1, 3, 7), // no line
    });
    EXPECT_EQ(Texts(list),
              (QStringList{"18:00 Powered-up", "18:00 LMT Active", "19:15 Cover opened",
                           "21:30:12 Sanction (musicmode)", "21:30:45 Sanction ended",
                           "22:00:03 Sanction (livemode)"}));
    EXPECT_EQ(list.lines[1],
              (EventLine{"18:00 LMT Active", LineColour::Black, 8, false, false, {}}));
    EXPECT_EQ(list.lines[2].colour, LineColour::Red);
    EXPECT_EQ(list.lines[3].colour, LineColour::Fuchsia);
    EXPECT_EQ(list.periods, (std::vector<ActivePeriod>{{0x018005, 18 * 60}}));
}

// Kinds 5 and 7, month 13 and month 0 each become an "Illegal data" line with all eight bytes
// dumped. They are listed first, in record order, ahead of the valid 8:00 line. None of them opens
// an active period.
TEST(EventList, UnassignedKindsAndImpossibleTimesAreIllegalData) {
    const EventList list =
        ListOf({Event(1, 8, 0), Event(5, 9, 0), Event(7, 0, 0, 1, 2, 3),
                Bytes({0x24, 13, 5, 21, 7, 0, 0, 0}), Bytes({0x24, 0, 5, 21, 7, 0, 0, 0})});
    EXPECT_EQ(Texts(list), (QStringList{"9:00 Illegal data: $B6 $03 $09 $09 $00 $00 $00 $00 ",
                                        "0:00 Illegal data: $F6 $03 $09 $00 $00 $01 $02 $03 ",
                                        "21:07 Illegal data: $24 $0D $05 $15 $07 $00 $00 $00 ",
                                        "21:07 Illegal data: $24 $00 $05 $15 $07 $00 $00 $00 ",
                                        "8:00 Powered-up"}));
    EXPECT_TRUE(list.periods.empty()); // no empty active period at 0:00
    EXPECT_EQ(list.lines[0].colour, LineColour::Red);
}

TEST(EventList, AFullDayEndsMemoryFullAndADayWithoutActiveHasNoPeriod) {
    std::vector<LogEvent> events;
    for (int i = 0; i < MaxEventsPerDay; ++i)
        events.push_back(DecodeEventRecord(Event(i % 2 ? 3 : 1, 10 + i / 10, i % 60)));
    const EventList full = BuildEventList(events, false, 0);
    EXPECT_EQ(full.lines.back(),
              (EventLine{"Memory full...", LineColour::Blue, 11, true, false, {}}));
    EXPECT_TRUE(full.periods.empty());
    // One event fewer must not produce the "Memory full..." line.
    events.pop_back();
    EXPECT_NE(Texts(BuildEventList(events, false, 0)).back(), QStringLiteral("Memory full..."));
}

TEST(EventList, TextsFollowTheLanguage) {
    const auto e = DecodeEventRecord(Event(4, 21, 30, 5, 1));
    // Language 3 is expected to give the German sanction text.
    EXPECT_EQ(Texts(BuildEventList({e}, false, 3)), QStringList{"21:30:05 Sanktion (Musikmodus)"});
}

} // namespace
