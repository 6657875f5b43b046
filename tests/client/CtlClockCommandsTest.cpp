// lmtctl clock, set-clock, history and owner: on the client core against the
// scripted limiter, and end to end through lmtserver and lmtsim.

#include "ClientRig.h"
#include "LimiterWrites.h"

#include <ctl/CtlClockCommands.h>
#include <ctl/CtlCommand.h>

#include <core/ClientSettings.h>
#include <core/UploadHistory.h>

#include <support/ManualClock.h>
#include <support/Process.h>
#include <support/QtPrinters.h>
#include <support/RelayChain.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ChildProcess;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;
using lmt::test::ProgramPath;
using lmt::test::SimProcess;
using lmt::test::StoredWrite;
using lmt::test::WritesOf;

namespace {

// Builds a wall time in the Europe/Amsterdam zone, seconds defaulting to 0; every date used below
// is in July, on summer time.
QDateTime Amsterdam(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Europe/Amsterdam"));
}

TEST(CtlClockParse, TheFourWordsTakeNoArguments) {
    QString error;
    // ParseCommand returns an empty optional on error and fills error; the -> here relies on these
    // words parsing.
    EXPECT_EQ(ctl::ParseCommand({"set-clock"}, &error)->kind, ctl::Command::Kind::SetClock);
    EXPECT_EQ(ctl::ParseCommand({"history"}, &error)->kind, ctl::Command::Kind::History);
    EXPECT_FALSE(ctl::ParseCommand({"owner", "x"}, &error));
    EXPECT_EQ(error, QStringLiteral("owner takes no arguments"));
}

// Rig for one clock command: the scripted limiter, a manual clock at 00:30:10 on 6 July 2025, and
// a temporary directory the command takes as its folder, where the set-clock test puts LMT9.ini.
struct ClockCommandRig : ClientRig {
    FakeLimiter limiter{server};
    ManualClock clock{Amsterdam(2025, 7, 6, 0, 30, 10)};
    QTemporaryDir dir;
    std::unique_ptr<ctl::ClockCommand> command;
    bool done = false;
    bool ok = false;
    QStringList output;
    QString error;

    ClockCommandRig() : ClientRig(Quiet()) {
        // With the manual clock at 00:30:10, the clock test expects these bytes to show as
        // 00:30:15, hence its +5 s offset.
        const uint8_t registers[7] = {0x15, 0x30, 0x23, 0x07, 0x05, 0x07, 0x25};
        for (int i = 0; i < 7; ++i)
            limiter.area2[i] = registers[i];
        limiter.status[1] = 0x20; // summer time
    }
    static ClientCore::Options Quiet() {
        ClientCore::Options o;
        // One hour, so no status poll runs during a test.
        o.statusPollMs = 3600 * 1000;
        return o;
    }
    bool Run(const char* verb) {
        // Returns false on a failed login, parse or time-out; only a true result means ok, output
        // and error are filled.
        if (!Login() || !LimiterAppears() || !Settle())
            return false;
        // Cleared after login and settling, so received holds only what the command itself sent.
        limiter.received.clear();
        QString parseError;
        const auto c = ctl::ParseCommand({QString::fromLatin1(verb)}, &parseError);
        if (!c)
            return false;
        // 2000 is the command's time-out in ms; the command reads its settings from dir and takes
        // the time from the manual clock.
        command = std::make_unique<ctl::ClockCommand>(*core, *c, dir.path(), 2000, clock);
        QObject::connect(command.get(), &ctl::ClockCommand::Done,
                         [this](bool k, const QStringList& out, const QString& e) {
                             done = true;
                             ok = k;
                             output = out;
                             error = e;
                         });
        command->Start();
        // Waits up to 5000 ms, with done as the condition; the lambda above copies Done's
        // arguments into the rig.
        return WaitForSignal(command.get(), &ctl::ClockCommand::Done, 5000,
                             [this] { return done; });
    }
};

TEST(CtlClock, ClockShowsTheLimiterOnStandardTimeAndAsShown) {
    ClockCommandRig rig;
    ASSERT_TRUE(rig.Run("clock"));
    ASSERT_TRUE(rig.ok) << rig.error.toStdString();
    // Worked: 23:30:15 standard time plus the summer hour shows 00:30:15, and against the manual
    // clock's 00:30:10 that is +5 s.
    EXPECT_EQ(rig.output, (QStringList{"Limiter clock: 2025-07-05 23:30:15 (standard time)",
                                       "Daylight saving: active", "Shown: 2025-07-06 00:30:15",
                                       "Offset from this computer: +5 s"}));
}

TEST(CtlClock, SetClockWritesRecordsActivatesAndReadsBack) {
    ClockCommandRig rig;
    client::InstallerIdentity who;
    who.company = QStringLiteral("Soundcheck");
    who.number = 4711;
    // The installer goes into the command's own LMT9.ini; its company comes back, cut to eight
    // bytes, in writes[5].
    ClientSettings(QDir(rig.dir.path()).filePath(QStringLiteral("LMT9.ini"))).StoreInstaller(who);
    // Moves the manual clock to 00:30:12, so the clock set from it (23:30:12 standard time) reads
    // back with a 0 s offset.
    rig.clock.Set(Amsterdam(2025, 7, 6, 0, 30, 12));
    ASSERT_TRUE(rig.Run("set-clock"));
    ASSERT_TRUE(rig.ok) << rig.error.toStdString();
    EXPECT_EQ(rig.output, (QStringList{"Clock set to 2025-07-05 23:30:12 (standard time)",
                                       "Offset from this computer: 0 s"}));
    const auto writes = WritesOf(rig.limiter.received);
    // 1 + 1 + 26 + 1: the opening write to area 1 address 3, the clock write to area 2, 26 more
    // that hold the history entry (writes[3] to writes[5] among them), and the closing write to
    // address 3.
    ASSERT_EQ(writes.size(), 1u + 1u + 26u + 1u);
    // Address 3 of area 1 gets 64 first and 74 last; the silent-limiter test checks that a failure
    // leaves it at 64.
    EXPECT_EQ(writes[0], (StoredWrite{1, 3, QByteArray(1, 64)}));
    EXPECT_EQ(writes[1], (StoredWrite{2, 0, QByteArray::fromHex("1230230705072500")}));
    EXPECT_EQ(writes[3], (StoredWrite{1, 0x2002 + 5, QByteArray::fromHex("001267")}));
    EXPECT_EQ(writes[4], (StoredWrite{1, 0x2002 + 8, QByteArray(1, HistoryMark::Clock)}));
    EXPECT_EQ(writes[5].bytes, QByteArray("Soundche"));
    EXPECT_EQ(writes.back(), (StoredWrite{1, 3, QByteArray(1, 74)}));
    EXPECT_EQ(lmt::test::CommandsOf(rig.limiter.received), std::vector<uint8_t>{0x81});
}

TEST(CtlClock, SetClockOnASilentLimiterFailsWithTheMarkerLeftAt64) {
    ClockCommandRig rig;
    ASSERT_TRUE(rig.Login() && rig.LimiterAppears() && rig.Settle());
    // Set only after the rig is connected, so login works but nothing the command sends gets an
    // answer.
    rig.limiter.silent = true;
    rig.command = std::make_unique<ctl::ClockCommand>(
        *rig.core, *ctl::ParseCommand({"set-clock"}, nullptr), rig.dir.path(), 300, rig.clock);
    QString error;
    bool ok = true;
    QObject::connect(rig.command.get(), &ctl::ClockCommand::Done,
                     [&](bool k, const QStringList&, const QString& e) {
                         ok = k;
                         error = e;
                     });
    rig.command->Start();
    ASSERT_TRUE(WaitForSignal(rig.command.get(), &ctl::ClockCommand::Done, 5000));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, QStringLiteral("the upload history could not be read; the clock change is "
                                    "not complete"));
    // The writes are collected only after the rig settles again.
    ASSERT_TRUE(rig.Settle());
    const auto writes = WritesOf(rig.limiter.received);
    ASSERT_FALSE(writes.empty());
    // The last stored write is the clock in area 2: no closing write to area 1 address 3 followed,
    // so the marker keeps 64.
    EXPECT_EQ(writes.back(), (StoredWrite{2, 0, QByteArray::fromHex("1030230705072500")}));
}

TEST(CtlClock, HistoryListsTheFiveEntries) {
    ClockCommandRig rig;
    // These nine bytes at 0x2002 + 200, with the identity bytes 16 bytes further on, are expected
    // to print as Entry 2; the other four entries print as "-".
    const uint8_t head[9] = {24, 11, 2, 14, 5, 0, 0x12, 0x67, 0x05};
    for (int i = 0; i < 9; ++i)
        rig.limiter.area1[0x2002 + 200 + i] = head[i];
    client::InstallerIdentity who;
    who.company = QStringLiteral("Soundcheck Installations");
    who.telephone = QStringLiteral("030-2412345");
    // Only company and telephone are set, so the empty fields print as blanks between the |
    // separators.
    const QByteArray id = HistoryIdentityBytes(who);
    for (int i = 0; i < id.size(); ++i)
        rig.limiter.area1[0x2002 + 200 + 16 + i] = uint8_t(id[i]);
    ASSERT_TRUE(rig.Run("history"));
    ASSERT_TRUE(rig.ok) << rig.error.toStdString();
    EXPECT_EQ(rig.output,
              (QStringList{"Entry 1: -", "Entry 2: 2024-11-02 14:05  System settings, Timeslots",
                           "  Soundcheck Installations |  |  |  |  |  | Tel. 030-2412345 | "
                           "installer 4711",
                           "Entry 3: -", "Entry 4: -", "Entry 5: -"}));
    for (const LimiterMessage& m : rig.limiter.received)
        EXPECT_NE(m.Command(), 0x87); // reading only
}

TEST(CtlClock, OwnerPrintsTheFiveFields) {
    ClockCommandRig rig;
    const QByteArray name("Cafe De Gouden Leeuw");
    // Zeroing 150 bytes from 0x3000 before the name is written makes the four other fields read as
    // empty.
    for (int j = 0; j < 150; ++j)
        rig.limiter.area1[0x3000 + j] = 0;
    for (int j = 0; j < name.size(); ++j)
        rig.limiter.area1[0x3000 + j] = uint8_t(name[j]);
    ASSERT_TRUE(rig.Run("owner"));
    ASSERT_TRUE(rig.ok) << rig.error.toStdString();
    EXPECT_EQ(rig.output, (QStringList{"Name: Cafe De Gouden Leeuw",
                                       "Address: ", "ZIP-code: ", "Place: ", "Telephone: "}));
}

// --- End to end ---------------------------------------------------------------------

struct ClockChain : lmt::test::RelayChainTest {
    using Result = CtlResult;
};

TEST_F(ClockChain, SetClockThenClockHistoryAndOwner) {
    client::InstallerIdentity who;
    who.company = QStringLiteral("E2E Installations");
    who.number = 99;
    // The installer goes into LMT9.ini in the chain's directory; its company must turn up in the
    // history entry that set-clock writes.
    ClientSettings(QDir(dir.path()).filePath(QStringLiteral("LMT9.ini"))).StoreInstaller(who);

    const Result set = Ctl({"set-clock"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    ASSERT_EQ(set.out.size(), 2);
    EXPECT_TRUE(set.out[0].startsWith(QLatin1String("Clock set to ")));

    const Result clock = Ctl({"clock"});
    ASSERT_EQ(clock.exitCode, 0) << clock.err.toStdString();
    ASSERT_EQ(clock.out.size(), 4);
    const QString offset = clock.out[3];
    ASSERT_TRUE(offset.startsWith(QLatin1String("Offset from this computer: ")))
        << offset.toStdString();
    // Field 4 of the space-split line is the signed number: "Offset from this computer: +5 s"
    // gives "+5", which toInt reads as 5; right after set-clock the offset must be within 2 s.
    const int secs = offset.section(QLatin1Char(' '), 4, 4).toInt();
    EXPECT_LE(std::abs(secs), 2) << offset.toStdString();

    const Result history = Ctl({"history"});
    ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
    // The new entry's first line ends with the Clock mark, and its identity line starts with two
    // spaces and the company.
    EXPECT_TRUE(
        history.out.join(QLatin1Char('\n')).contains(QLatin1String("Clock\n  E2E Installations")))
        << history.out.join(QLatin1Char('\n')).toStdString();

    const Result owner = Ctl({"owner"});
    ASSERT_EQ(owner.exitCode, 0) << owner.err.toStdString();
    // No test here writes the owner, so this name must already be in the device the chain runs
    // against.
    EXPECT_EQ(owner.out.value(0), QStringLiteral("Name: Cafe De Gouden Leeuw"));
}

} // namespace
