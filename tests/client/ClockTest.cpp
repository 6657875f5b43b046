// The limiter's clock: its BCD registers, the hour of daylight saving on the
// way in and out, its offset from the computer's clock, the ticking window and
// "Adjust clock".

#include "LimiterWrites.h"
#include "WindowRig.h"

#include <features/ClockDialog.h>

#include <core/LimiterClock.h>

#include <support/QtPrinters.h>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::QuietPoll;
using lmt::test::StoredWrite;
using lmt::test::WindowRig;
using lmt::test::WritesOf;

namespace {

// A time in UTC with no zone conversion, used for what the limiter's registers hold and what it
// shows.
QDateTime Wall(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The computer's local time in a zone that is one hour ahead of UTC in winter and two hours ahead
// in summer.
QDateTime Amsterdam(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Europe/Amsterdam"));
}

QByteArray Registers(std::initializer_list<uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(std::data(bytes)), qsizetype(bytes.size()));
}

// The register order is seconds, minutes, hours, a fourth byte that is not part of the time, then
// day, month and a two-digit year on top of 2000; so 0x59 0x30 0x23 0x04 0x31 0x12 0x25 becomes
// 31-12-2025 23:30:59.
TEST(LimiterClock, RegistersAreBcd) {
    EXPECT_EQ(DecodeClockRegisters(Registers({0x59, 0x30, 0x23, 0x04, 0x31, 0x12, 0x25})),
              Wall(2025, 12, 31, 23, 30, 59));
    EXPECT_EQ(DecodeClockRegisters(Registers({0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x04})),
              Wall(2004, 1, 1, 0, 0));
    // Erased memory, a 30 February and a short answer are no time.
    EXPECT_FALSE(DecodeClockRegisters(Registers({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
    // Day 0x30 of month 0x02 is 30 February.
    EXPECT_FALSE(DecodeClockRegisters(Registers({0x00, 0x00, 0x12, 0x01, 0x30, 0x02, 0x25})));
    // Hour 0x24 is out of range.
    EXPECT_FALSE(DecodeClockRegisters(Registers({0x00, 0x00, 0x24, 0x01, 0x01, 0x01, 0x25})));
    // Only three of the seven registers.
    EXPECT_FALSE(DecodeClockRegisters(Registers({0x00, 0x00, 0x12})));
}

struct ShownCase {
    QDateTime limiter;
    bool dst;
    QDateTime shown;
};

// With daylight saving on, ShownLimiterTime adds one hour, and the rows below check that the hour
// carries into the next day, month and year.
TEST(LimiterClock, ShownWithTheHourOfDaylightSaving) {
    const ShownCase rows[] = {
        {Wall(2025, 7, 1, 14, 0), false, Wall(2025, 7, 1, 14, 0)},
        {Wall(2025, 7, 1, 14, 0), true, Wall(2025, 7, 1, 15, 0)},
        // Across midnight, the month and the year.
        {Wall(2025, 7, 1, 23, 30, 15), true, Wall(2025, 7, 2, 0, 30, 15)},
        {Wall(2025, 6, 30, 23, 59, 59), true, Wall(2025, 7, 1, 0, 59, 59)},
        {Wall(2025, 12, 31, 23, 0), true, Wall(2026, 1, 1, 0, 0)},
    };
    for (const ShownCase& row : rows)
        EXPECT_EQ(ShownLimiterTime(row.limiter, row.dst), row.shown)
            << row.limiter.toString().toStdString();
}

// The eight bytes written are the seven clock registers followed by a zero; the fourth register is
// the weekday, counted from Sunday as 1 up to Saturday as 7.
struct SetCase {
    const char* name;
    QDateTime local;
    std::array<uint8_t, 8> written;
};

// StandardTimeOf takes away the summer hour and ClockRegisterBytes encodes the result in BCD; for
// Sydney, 00:15 summer time on 1 January 2026 becomes 23:15 on Wednesday 31 December 2025, giving
// 0x15 0x23 0x04 0x31 0x12 0x25.
TEST(LimiterClock, SetFromTheComputersClockOnStandardTime) {
    const SetCase rows[] = {
        // Summer: one hour back, 00:30 becomes 23:30 of Saturday 5 July.
        {"SummerAfterMidnight",
         Amsterdam(2025, 7, 6, 0, 30, 12),
         {0x12, 0x30, 0x23, 0x07, 0x05, 0x07, 0x25, 0x00}},
        {"SummerNoon", Amsterdam(2025, 7, 6, 12, 0), {0x00, 0x00, 0x11, 0x01, 0x06, 0x07, 0x25, 0}},
        {"Winter", Amsterdam(2025, 1, 1, 0, 30), {0x00, 0x30, 0x00, 0x04, 0x01, 0x01, 0x25, 0}},
        // New Year's night of summer time somewhere far south: back into the old year.
        {"SummerNewYear",
         QDateTime(QDate(2026, 1, 1), QTime(0, 15), QTimeZone("Australia/Sydney")),
         {0x00, 0x15, 0x23, 0x04, 0x31, 0x12, 0x25, 0}},
        // Just after the spring step: 03:30 summer time is 02:30 winter time.
        {"AfterTheSpringStep",
         Amsterdam(2025, 3, 30, 3, 30),
         {0x00, 0x30, 0x02, 0x01, 0x30, 0x03, 0x25, 0}},
    };
    for (const SetCase& row : rows)
        EXPECT_EQ(ClockRegisterBytes(StandardTimeOf(row.local)), row.written) << row.name;
}

// The result is the limiter's time minus the computer's time on standard time: 12:00 summer time
// in July is 11:00, so a limiter at 11:00:05 is 5 seconds ahead.
TEST(LimiterClock, OffsetFromTheComputerInSeconds) {
    // The limiter keeps winter time; so does the comparison.
    EXPECT_EQ(ClockOffsetSeconds(Wall(2025, 7, 6, 11, 0, 5), Amsterdam(2025, 7, 6, 12, 0)), 5);
    // In winter no hour is taken away: 11:59:00 against 12:00 is 60 seconds behind.
    EXPECT_EQ(ClockOffsetSeconds(Wall(2025, 1, 6, 11, 59, 0), Amsterdam(2025, 1, 6, 12, 0)), -60);
    // 00:30 summer time on 6 July is 23:30 on 5 July, the same time as the limiter.
    EXPECT_EQ(ClockOffsetSeconds(Wall(2025, 7, 5, 23, 30), Amsterdam(2025, 7, 6, 0, 30)), 0);
}

// --- The window and "Adjust clock" ------------------------------------------------------

struct ClockRig : WindowRig {
    // The fake limiter answers on the rig's server for as long as the rig lives.
    FakeLimiter limiter{server};
    ClockRig() : WindowRig(QuietPoll()) {
        SetLimiterClock({0x15, 0x30, 0x23, 0x07, 0x05, 0x07, 0x25}); // Sat 5 July 2025 23:30:15
        client::InstallerIdentity who;
        who.company = QStringLiteral("Soundcheck");
        settings.StoreInstaller(who);
    }
    // The seven BCD clock registers go into the first seven bytes of the fake limiter's area2.
    void SetLimiterClock(std::array<uint8_t, 7> registers) {
        for (int i = 0; i < 7; ++i)
            limiter.area2[i] = registers[size_t(i)];
    }
    // Bit 0x20 of status byte 1 turns daylight saving on; any other bits in that byte are cleared
    // either way.
    void SetDaylightSaving(bool on) { limiter.status[1] = on ? 0x20 : 0; }
    ClockDialog& dialog() { return main->LimiterClock(); }
    QString Text(const char* name) { return Find<QLabel>(&dialog(), name)->text(); }
    // Received messages with command 0x88 and 0x05 in Data[3] are counted as clock reads.
    int ClockReads() const {
        int n = 0;
        for (const LimiterMessage& m : limiter.received)
            n += m.Command() == 0x88 && m.Data[3] == 0x05;
        return n;
    }
    // Each step runs only if the one before it succeeded.
    bool Ready() { return ConnectFromMenu() && LimiterAppears() && Settle(); }
    // A status report arrives, and with it anything it asks for.
    bool Status() {
        core->StatusPoll();
        // Settle afterwards lets any clock read that the report started finish before the test
        // checks the counts.
        return WaitForSignal(core.get(), &ClientCore::LimiterStatusArrived, 3000) && Settle();
    }
};

TEST(ClockDialog, ShowsTheLimiterClockPlusAnHourAcrossMidnightAndTicks) {
    ClockRig rig;
    // 00:30:10 summer time is 23:30:10 standard time, 5 seconds behind the limiter's 23:30:15.
    rig.clock.Set(Amsterdam(2025, 7, 6, 0, 30, 10));
    rig.SetDaylightSaving(true);
    ASSERT_TRUE(rig.Ready());
    rig.MenuAction("Clock2")->trigger();
    EXPECT_TRUE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
    EXPECT_EQ(rig.dialog().windowTitle(), QStringLiteral("LMT9 System clock"));
    ASSERT_TRUE(rig.Settle());
    // The clock is in, but no status report yet: nothing ticks.
    EXPECT_EQ(rig.Text("TimeLabel"), QStringLiteral("--:--:--"));
    EXPECT_EQ(rig.Text("DateLabel"), QStringLiteral(".. 01-01-2004"));
    EXPECT_FALSE(rig.dialog().Ticking());
    // The report says daylight saving: the clock is read again and shown an hour on.
    ASSERT_TRUE(rig.Status());
    // One read happens when the window opens, and a second one follows the report that says
    // daylight saving is on.
    EXPECT_EQ(rig.ClockReads(), 2);
    ASSERT_TRUE(rig.dialog().Ticking());
    // 23:30:15 on 5 July plus the daylight-saving hour.
    EXPECT_EQ(rig.dialog().Shown(), Wall(2025, 7, 6, 0, 30, 15));
    EXPECT_EQ(rig.Text("TimeLabel"), QStringLiteral("00:30:15"));
    EXPECT_EQ(rig.Text("DateLabel"), QStringLiteral("Sun 6 July 2025"));
    // The offset compares the unshifted 23:30:15 with the computer's standard time of 23:30:10.
    EXPECT_EQ(rig.dialog().OffsetSeconds(), 5);
    EXPECT_EQ(rig.Text("OffsetLabel"), QStringLiteral("Offset from this computer's clock: +5 s"));

    // Each tick moves the shown time on by one second without reading the limiter.
    rig.dialog().Tick();
    EXPECT_EQ(rig.Text("TimeLabel"), QStringLiteral("00:30:16"));
    // The same state in the next report reads nothing.
    ASSERT_TRUE(rig.Status());
    // Still two reads: a report with an unchanged daylight-saving state starts no read.
    EXPECT_EQ(rig.ClockReads(), 2);
    // A new minute reads the clock again.
    for (int i = 0; i < 44; ++i)
        rig.dialog().Tick();
    // 44 ticks after 00:30:16 reach 00:31:00, and the change of minute starts a read.
    EXPECT_EQ(rig.dialog().Shown(), Wall(2025, 7, 6, 0, 31, 0));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.ClockReads(), 3);

    // Winter again: read once more, shown as it is.
    rig.SetDaylightSaving(false);
    ASSERT_TRUE(rig.Status());
    EXPECT_EQ(rig.ClockReads(), 4);
    // With daylight saving off, the register time is shown unchanged.
    EXPECT_EQ(rig.dialog().Shown(), Wall(2025, 7, 5, 23, 30, 15));
    rig.dialog().close();
    // Closing the window stops the ticking.
    EXPECT_FALSE(rig.dialog().Ticking());
}

TEST(ClockDialog, ClosesWhenTheConnectionGoes) {
    ClockRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.MenuAction("Clock2")->trigger();
    rig.MenuAction("Disconnect1")->trigger();
    // Disconnecting closes an open clock window.
    EXPECT_FALSE(rig.dialog().isVisible());
}

TEST(AdjustClock, At0030SummerTimeWrites2330OfTheDayBefore) {
    ClockRig rig;
    rig.clock.Set(Amsterdam(2025, 7, 6, 0, 30, 12));
    ASSERT_TRUE(rig.Ready());
    // Clearing the received messages leaves only what the menu action causes.
    rig.limiter.received.clear();
    rig.MenuAction("Clock1")->trigger();
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Adjust system clock?"));
    EXPECT_EQ(rig.prompts.Log()[0].text,
              QStringLiteral("Do you want to set the LMT clock to your systems clock?"));
    EXPECT_EQ(rig.prompts.Log()[0].buttons, Prompts::Ok | Prompts::Cancel);
    // The write pattern includes history writes, so the test waits until the history is loaded.
    ASSERT_TRUE(WaitForSignal(&rig.main->Context().history, &UploadHistory::LoadingChanged, 3000,
                              [&] { return rig.main->Context().history.Cached(); }));
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(rig.main->isEnabled());
    const auto writes = WritesOf(rig.limiter.received);
    // 29 writes in all: the first at bank 1 address 3, then the clock registers, then 26 more that
    // include the history mark, and a last write at bank 1 address 3 again.
    ASSERT_EQ(writes.size(), 1u + 1u + 26u + 1u);
    EXPECT_EQ(writes[0], (StoredWrite{1, 3, QByteArray(1, 64)}));
    // These are the bytes of the SummerAfterMidnight row: 23:30:12 on Saturday 5 July.
    EXPECT_EQ(writes[1], (StoredWrite{2, 0, QByteArray::fromHex("1230230705072500")}));
    EXPECT_EQ(writes[4], (StoredWrite{1, 0x2002 + 8, QByteArray(1, HistoryMark::Clock)}));
    EXPECT_EQ(writes.back(), (StoredWrite{1, 3, QByteArray(1, 74)}));
    EXPECT_EQ(lmt::test::CommandsOf(rig.limiter.received), std::vector<uint8_t>{0x81});
}

TEST(AdjustClock, CancelWritesNothing) {
    ClockRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.limiter.received.clear();
    // The scripted Cancel answers the confirmation prompt, so nothing is written.
    rig.prompts.Script(Prompts::Cancel);
    rig.MenuAction("Clock1")->trigger();
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(WritesOf(rig.limiter.received).empty());
    EXPECT_TRUE(lmt::test::CommandsOf(rig.limiter.received).empty());
}

} // namespace
