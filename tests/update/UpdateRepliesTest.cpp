/*
 * Checks the readers of the update site's text replies: splitting into lines, exact marker lines,
 * the FWV firmware version and its comparison with the limiter's, serial numbers, the caller's
 * address and the configuration tool's up-to-date reply.
 */
#include <core/UpdateReplies.h>

#include <gtest/gtest.h>

using namespace lmt::update;

TEST(UpdateReplies, LinesSplitAtLineFeedsWithOrWithoutCarriageReturn) {
    // A trailing line feed adds no empty last line, and an empty reply gives no lines.
    EXPECT_EQ(ReplyLines("a\r\nb\nc"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(ReplyLines("Updates available!\r\n"), QStringList{"Updates available!"});
    EXPECT_TRUE(ReplyLines("").isEmpty());
}

TEST(UpdateReplies, MarkerIsTheWholeLineExactly) {
    struct Row {
        QByteArray reply;
        bool found;
    } rows[] = {{"Updates available!", true},
                {"Nothing new\r\nUpdates available!\r\n", true},
                {"Updates available! ", false},
                {"updates available!", false},
                {"No updates", false}};
    // A marker must match a whole line: a trailing space or other letter case does not match.
    for (const Row& r : rows)
        EXPECT_EQ(ReplyLines(r.reply).contains(QLatin1String(ClientUpdateMarker)), r.found)
            << r.reply.constData();
}

TEST(UpdateReplies, LatestFirmwareLineAndComparison) {
    struct Row {
        QString line;
        LimiterFirmware limiter;
        bool newer;
    } rows[] = {{"FWV: 3.0.1", {2, 9, 9, 0}, true},  {"FWV: 2.1.7", {2, 1, 7, 0}, false},
                {"FWV: 2.1.9", {2, 1, 7, 0}, true},  {"FWV: 2.2.0", {2, 1, 9, 0}, true},
                {"FWV: 2.1.7", {2, 1, 7, 5}, false}, {"FWV: x.1.7", {0, 0, 0, 0}, false}};
    // An unreadable FWV line parses to all zeros, and against a limiter of zeros that is not
    // newer.
    for (const Row& r : rows)
        EXPECT_EQ(IsNewerFirmware(LatestFirmwareFromLine(r.line), r.limiter), r.newer)
            << r.line.toStdString();
    // One unreadable part zeroes the whole version, not just that part; a version of only two
    // parts gives a high of 0.
    const LimiterFirmware bad = LatestFirmwareFromLine("FWV: x.1.7");
    EXPECT_EQ(bad.high + bad.low + bad.build, 0);
    const LimiterFirmware good = LatestFirmwareFromLine("FWV: 2.1.7");
    // Weights 100, 10 and 1 turn 2.1.7 into 217, checking all three fields at once.
    EXPECT_EQ(good.high * 100 + good.low * 10 + good.build, 217);
    EXPECT_EQ(LatestFirmwareFromLine("FWV: 2.1").high, 0);
}

// The version a notice names: the first "FWV: " line of the reply, nothing
// when there is none or it says 0.0.0.
TEST(UpdateReplies, LatestVersionTextFromTheFirstVersionLine) {
    const std::pair<QByteArray, QString> rows[] = {
        {"FWV: 2.1.9\r\n", "2.1.9"},
        {"Server updates available!\nFWV: 1.0.3\nFWV: 4.0.0\n", "1.0.3"},
        {"FWV: x.1.7\n", ""},
        {"FWV: 0.0.0\n", ""},
        {"Firmware updates available!\n", ""},
        {"", ""}};
    // Only the first FWV line counts, even when a later one is higher.
    for (const auto& [reply, version] : rows)
        EXPECT_EQ(LatestVersionText(reply), version) << reply.toStdString();
}

TEST(UpdateReplies, SerialNumberLines) {
    struct Row {
        QString line;
        std::optional<qint64> number;
        bool fits;
    } rows[] = {{"Serialnumber: 12345", 12345, true},
                {"Serialnumber: 12a45", std::nullopt, false},
                {"Serialnumber: ", std::nullopt, false},
                {"serialnumber: 1", std::nullopt, false},
                {"Serialnumber: 16777215", 16777215, false}, // FF FF FF: "none"
                {"Serialnumber: 16777216", 16777216, false},
                {"Serialnumber: -4", -4, false},
                {"Serialnumber: 99999999999999999999", std::nullopt, false}};
    // SerialFromLine takes any number that fits 64 bits after the exact prefix, negative or large;
    // FitsSerialNumber then refuses -4 and 16777215 and above.
    for (const Row& r : rows) {
        EXPECT_EQ(SerialFromLine(r.line), r.number) << r.line.toStdString();
        EXPECT_EQ(r.number && FitsSerialNumber(*r.number), r.fits) << r.line.toStdString();
    }
}

TEST(UpdateReplies, AddressIsAtMostFifteenCharacters) {
    // The address is cut to its first fifteen characters, so trailing text within them is kept, as
    // the second case shows.
    EXPECT_EQ(AddressFromLine("YourIP: 203.0.113.254"), QString("203.0.113.254"));
    EXPECT_EQ(AddressFromLine("YourIP: 203.0.113.254 trailing"), QString("203.0.113.254 t"));
    EXPECT_EQ(AddressFromLine("Your IP: 1.2.3.4"), std::nullopt);
}

TEST(UpdateReplies, ConfigReplyIsUpToDateOnlyWithItsLineFeed) {
    // Only a bare line feed ends the reply as up to date; a carriage return before it does not.
    EXPECT_TRUE(ConfigUpToDate("Software up-to-date\n"));
    EXPECT_FALSE(ConfigUpToDate("Software up-to-date"));
    EXPECT_FALSE(ConfigUpToDate("Software up-to-date\r\n"));
}
