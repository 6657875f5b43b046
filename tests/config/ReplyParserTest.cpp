/*
 * Feeds reply frames character by character into ReplyParser and checks what it writes into the
 * device info, identity, table and clock, how often it calls the advance callback, and how many
 * frames it accepts. The frames come from the helper header, whose checksum comes from the
 * simulator's code. Cases cover the identification layout and year rule, bad checksums, a missed
 * read, the table and date replies, the literal acknowledgment and recovery after a bad or foreign
 * frame.
 */
#include "Replies.h"

#include <core/ReplyParser.h>

#include <gtest/gtest.h>

using namespace lmt::config;
using lmt::test67::BadFramed;
using lmt::test67::Framed;
using lmt::test67::IdentBody;

namespace {

struct Reader {
    DeviceInfo device;
    DeviceIdentity identity;
    DeviceTable table{};
    DeviceClock clock;
    int advances = 0;
    int accepted = 0;

    // Feeds every character (a '~' stands for a read that got nothing).
    void Feed(ReplyKind kind, const QByteArray& chars) {
        // Each Feed builds a new parser, so parser state does not carry over between calls, while
        // the Reader's targets and counters keep adding up.
        ReplyParser parser(kind, {&device, &table, &clock, [this] { ++advances; }, {}, &identity});
        for (char c : chars) {
            const auto outcome = parser.Step(c == '~' ? std::nullopt : std::optional<char>(c));
            if (outcome == ReplyParser::Outcome::Accepted)
                ++accepted;
        }
    }
};

} // namespace

TEST(ReplyParser, IdentificationFillsDeviceInfo) {
    Reader r;
    r.Feed(ReplyKind::Identification, Framed(IdentBody("LUMOR LMT6RX/7RX  V", '3')));
    EXPECT_EQ(r.accepted, 1);
    EXPECT_EQ(r.advances, 63); // the checksum included
    EXPECT_EQ(r.device.Status, 3);
    EXPECT_EQ(r.device.LastUpdatedBy, QStringLiteral("Jan Jansen").leftJustified(32));
    EXPECT_EQ(r.device.Year, 2005);
    EXPECT_EQ(r.device.Month, 7);
    EXPECT_EQ(r.device.Day, 5);
    EXPECT_EQ(r.identity, (DeviceIdentity{QStringLiteral("2.31"), QStringLiteral("7RX")}));
}

TEST(ReplyParser, IdentificationTextMustMatchExactly) {
    for (const char* text : {"LUMOR LMT6RX/7RX V ", "LUMOR LMT6RX/7RX  W", "lUMOR LMT6RX/7RX  V"}) {
        Reader r;
        r.Feed(ReplyKind::Identification, Framed(IdentBody(text)));
        EXPECT_EQ(r.accepted, 0) << text;
        // Status stays at its default 255 because each variant differs within the fixed text,
        // before the status field is reached.
        EXPECT_EQ(r.device.Status, 255) << text; // abandoned before the status
    }
}

TEST(ReplyParser, IdentificationYearRule) {
    struct Case {
        const char* date;
        int year;
    } cases[] = {{"940101", 1994}, {"930101", 2093}, {"990101", 1999}, {"000101", 2000}};
    // Two-digit identification years 94 to 99 map to 1994 to 1999 and lower values to the 2000s,
    // so 93 gives 2093.
    for (const Case& c : cases) {
        Reader r;
        r.Feed(ReplyKind::Identification,
               Framed(IdentBody("LUMOR LMT6RX/7RX  V", '0', "x", c.date)));
        EXPECT_EQ(r.accepted, 1);
        EXPECT_EQ(r.device.Year, c.year) << c.date;
    }
}

TEST(ReplyParser, BadChecksumKeepsWhatWasDecoded) {
    Reader r;
    r.Feed(ReplyKind::Identification, BadFramed(IdentBody("LUMOR LMT6RX/7RX  V", '5', "Piet")));
    // The checksum fails, yet status and name were already written while decoding, so a rejected
    // frame still leaves its fields behind.
    EXPECT_EQ(r.accepted, 0);
    EXPECT_EQ(r.device.Status, 5);
    EXPECT_EQ(r.device.LastUpdatedBy.trimmed(), QStringLiteral("Piet"));
}

TEST(ReplyParser, NameEndsEarlyWhenACharacterDoesNotArrive) {
    // After "Ab" nothing comes: the name stops and the date pairs follow at once.
    const QByteArray body = ":ILUMOR LMT6RX/7RX  V2.317RX0Ab";
    QByteArray frame = Framed(body + "050705");
    // The '~' goes in after framing, so the checksum covers only the real characters; the name is
    // then kept without padding.
    frame.insert(body.size(), '~');
    Reader r;
    r.Feed(ReplyKind::Identification, frame);
    EXPECT_EQ(r.accepted, 1);
    EXPECT_EQ(r.device.LastUpdatedBy, QStringLiteral("Ab"));
    EXPECT_EQ(r.device.Year, 2005);
}

TEST(ReplyParser, TableAndDate) {
    QByteArray body = ":T";
    for (int i = 0; i < 183; ++i)
        body += QByteArray::number(i % 100).rightJustified(2, '0');
    Reader r;
    r.Feed(ReplyKind::Table, Framed(body));
    EXPECT_EQ(r.accepted, 1);
    EXPECT_EQ(r.advances, 183);
    EXPECT_EQ(r.table[0], 0);
    // Table pairs are read as decimal, so entry 150 holds 150 % 100 = 50, and the callback runs
    // once per entry.
    EXPECT_EQ(r.table[150], 50);
    EXPECT_EQ(r.table[182], 82);

    Reader d;
    d.Feed(ReplyKind::Date, Framed(":D3941231235958"));
    EXPECT_EQ(d.accepted, 1);
    // A date reply advances 7 times, for the weekday and six pairs, and its year is 2000 plus the
    // value, unlike the identification rule.
    EXPECT_EQ(d.advances, 7);
    EXPECT_EQ(d.clock.Weekday, 3);
    EXPECT_EQ(d.clock.Year, 2094); // always 2000 + value
    EXPECT_EQ(d.clock.Second, 58);
}

TEST(ReplyParser, AcknowledgmentIsLiteral) {
    struct Case {
        const char* chars;
        int accepted;
    } cases[] = {{":OK2C", 1},  {":OK2D", 0},    {":OKC2", 0}, {":OK~2C", 0},
                 {"x:OK2C", 1}, {":OK2:OK2C", 0}}; // the ":" that broke the first frame is spent
    // A missed read or a wrong or reordered checksum spoils the acknowledgment, while junk before
    // the ':' is passed over.
    for (const Case& c : cases) {
        Reader r;
        r.Feed(ReplyKind::Ack, c.chars);
        EXPECT_EQ(r.accepted, c.accepted) << c.chars;
    }
}

TEST(ReplyParser, SecondReplyAcceptedAfterABadOne) {
    Reader r;
    r.Feed(ReplyKind::Date, BadFramed(":D1050101000000") + Framed(":D2060202010101"));
    // Each frame calls the callback 7 times, 14 in all, though only the second is accepted and
    // sets the year.
    EXPECT_EQ(r.accepted, 1);
    EXPECT_EQ(r.clock.Year, 2006);
    EXPECT_EQ(r.advances, 14);
}

TEST(ReplyParser, OtherReplyKindsAreSkipped) {
    // An acknowledgment where the identification is awaited is not taken for it.
    Reader r;
    r.Feed(ReplyKind::Identification, QByteArray(":OK2C") + Framed(IdentBody()));
    EXPECT_EQ(r.accepted, 1);
    // The acknowledgment adds no advance: the count matches a lone identification.
    EXPECT_EQ(r.advances, 63);
}
