/*
 * Drives the simulated limiter through Feed, which takes received bytes with a millisecond time
 * and returns the complete reply frames. The tests check the replies, what writes store, the drop
 * of a stalled command, injected faults and the trainer's console. The device reads its clock
 * through the lambda given to its constructor, so every date reply is fixed. Framed appends the
 * device's own checksum as two upper-case hex digits, padded with a leading zero.
 */
#include <lmt67/ConsoleCommands.h>
#include <lmt67/Lmt67Device.h>

#include <gtest/gtest.h>

using lmt::sim::Lmt67Device;

namespace {

QByteArray Framed(const QByteArray& body) {
    return body +
           QByteArray::number(Lmt67Device::Checksum(body), 16).rightJustified(2, '0').toUpper();
}

const QDateTime MondayMorning(QDate(2026, 3, 2), QTime(10, 0, 0)); // a Monday

} // namespace

TEST(Lmt67Device, AnswersTheReadCommands) {
    Lmt67Device device([] { return MondayMorning; });
    const QList<QByteArray> replies = device.Feed("noise:I7D:RT20:RD30", 0);
    ASSERT_EQ(replies.size(), 3);
    // The sizes follow from the frame layouts: the identification is 67 body characters plus 2
    // checksum digits, and the table is ":T" plus 183 two-digit entries plus the checksum, 2 + 366
    // + 2 = 370. The leading noise before the first ':' gets no reply.
    EXPECT_EQ(replies[0].size(), 69);
    EXPECT_TRUE(replies[0].startsWith(":ILUMOR LMT6RX/7RX  V"));
    EXPECT_EQ(replies[1].size(), 370);
    // The date reply is ":D", the weekday digit (1 for the Monday), then two digits each for year,
    // month, day, hour, minute and second.
    EXPECT_EQ(replies[2], Framed(":D1260302100000"));
    for (const QByteArray& r : replies) // each checksum brings the sum to zero
        EXPECT_EQ(Lmt67Device::Checksum(r.left(r.size() - 2)), r.right(2).toUInt(nullptr, 16));
}

TEST(Lmt67Device, StoresWritesOnlyWithAGoodChecksum) {
    Lmt67Device device([] { return MondayMorning; });
    QByteArray payload;
    for (int i = 0; i < 183; ++i)
        payload += "07";
    // The write payload is the 183 table pairs, then 2 + 70 + 32 + 6 characters: 366 + 110 = 476.
    payload += "26" + QByteArray(70, '0') + QByteArray("Piet").leftJustified(32, ' ') + "260302";
    ASSERT_EQ(payload.size(), 476);

    QByteArray bad = Framed(":WT" + payload);
    // Flipping the last checksum digit between '0' and '1' always changes it, so the frame is
    // spoiled; the device then answers nothing and leaves the table as it was.
    bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
    EXPECT_TRUE(device.Feed(bad, 0).isEmpty());
    EXPECT_EQ(device.Table()[0], 0);

    // A good write is acknowledged with the fixed ":OK" frame and stores the table, the padded
    // name and the update date.
    EXPECT_EQ(device.Feed(Framed(":WT" + payload), 10), QList<QByteArray>{":OK2C"});
    EXPECT_EQ(device.Table()[182], 7);
    EXPECT_EQ(device.UpdatedBy().trimmed(), QByteArray("Piet"));
    EXPECT_EQ(device.UpdateDate(), QDate(2026, 3, 2));

    EXPECT_EQ(device.Feed(Framed(":WD7991231235959"), 20), QList<QByteArray>{":OK2C"});
    // Year 99 in a date write is read as 2099.
    EXPECT_EQ(device.LimiterTime(), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
}

TEST(Lmt67Device, StalledCommandIsDropped) {
    Lmt67Device device([] { return MondayMorning; });
    EXPECT_TRUE(device.Feed(":WT0102", 0).isEmpty());
    // The rest never comes; a second later the limiter listens afresh.
    EXPECT_EQ(device.Feed(":I7D", 1500).size(), 1);
}

TEST(Lmt67Device, Faults) {
    Lmt67Device device([] { return MondayMorning; });
    QString error;
    // An unknown fault kind and an unknown command name are both refused; several entries are
    // separated by commas.
    EXPECT_FALSE(device.SetFaults(QStringLiteral("loud:I"), &error));
    EXPECT_FALSE(device.SetFaults(QStringLiteral("silent:XX"), &error));
    ASSERT_TRUE(device.SetFaults(QStringLiteral("silent:RT,twice:RD")));
    EXPECT_EQ(device.Feed(":I7D", 0).size(), 1);
    EXPECT_TRUE(device.Feed(":RT20", 0).isEmpty());
    const QList<QByteArray> two = device.Feed(":RD30", 0);
    ASSERT_EQ(two.size(), 2);
    // With twice the device sends two replies that differ, and only the second is the correct date
    // frame.
    EXPECT_NE(two[0], two[1]);
    EXPECT_EQ(two[1], Framed(":D1260302100000"));
}

// The console a trainer types into: each line's reply, and what it changed.
TEST(Lmt67Console, CommandsReplyAndChangeTheDevice) {
    Lmt67Device device([] { return MondayMorning; });
    lmt::sim::Lmt67Console console;
    struct Case {
        const char* line;
        const char* reply; // the start of it
    } const cases[] = {
        {"status 3", "status 3"},
        {"status x", "status wants a digit"},
        {"pair 0 4F", "pair 0 4F"},
        {"pair 200 4F", ""},
        {"delay 250", "delay 250"},
        {"delay -1", "delay 250"},
        {"faults silent:RT", "faults silent:RT"},
        {"what", "Commands on standard input:"},
    };
    // Each case checks only the start of the reply; a refused delay reports the value that stays
    // in place.
    for (const Case& c : cases)
        EXPECT_TRUE(lmt::sim::RunLmt67ConsoleCommand(device, console, QString::fromLatin1(c.line))
                        .startsWith(QString::fromLatin1(c.reply)))
            << c.line;
    EXPECT_EQ(console.delayMs, 250);
    EXPECT_TRUE(device.Feed(":RT20", 0).isEmpty()); // silent on RT now
    const QByteArray id = device.Feed(":I7D", 0).value(0);
    // ":ILUMOR LMT6RX/7RX  V2.317RX" and then the status digit.
    EXPECT_EQ(id.mid(28, 1), QByteArray("3")) << id.constData();
    EXPECT_FALSE(console.quit);
    // quit answers nothing and only sets the console's flag.
    EXPECT_TRUE(
        lmt::sim::RunLmt67ConsoleCommand(device, console, QStringLiteral("quit")).isEmpty());
    EXPECT_TRUE(console.quit);
}
