// lmtctl days, events and samples: on the client core against the scripted
// limiter, and end to end through lmtserver and lmtsim's generated log.

#include "ClientRig.h"

#include <ctl/CtlCommand.h>
#include <ctl/CtlLogCommands.h>

#include <support/ManualClock.h>
#include <support/Process.h>
#include <support/QtPrinters.h>
#include <support/RelayChain.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ChildProcess;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;
using lmt::test::ProgramPath;
using lmt::test::SimProcess;

namespace {

TEST(CtlLogParse, DatesAreIsoAndDaysTakesNone) {
    QString error;
    // Only ISO dates parse; events needs a date, and days takes no argument at all.
    const auto c = ctl::ParseCommand({"samples", "2025-03-09"}, &error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, ctl::Command::Kind::Samples);
    EXPECT_EQ(c->date, QDate(2025, 3, 9));
    EXPECT_FALSE(ctl::ParseCommand({"events", "9-3-2025"}, &error));
    EXPECT_EQ(error, QStringLiteral("DATE must be a date as YYYY-MM-DD, not '9-3-2025'"));
    EXPECT_FALSE(ctl::ParseCommand({"events"}, &error));
    EXPECT_FALSE(ctl::ParseCommand({"days", "x"}, &error));
}

// A log of two days: an empty one, and a Sunday whose three events start near
// the end of the event table and whose six samples run over the ring's end.
struct LogRig : ClientRig {
    FakeLimiter limiter{server};
    // Monday 10 March 2025; the text export's "Stored at" line shows this date.
    ManualClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    std::unique_ptr<ctl::LogCommand> command;
    bool done = false;
    bool ok = false;
    QStringList output;
    QString error;

    LogRig() : ClientRig(Quiet()) {
        // Two day-table entries of 8 bytes each, at indices 5 and 9.
        Put(0x400 + 8 * 5, "190309"
                           "17fe"
                           "03"
                           "0006");
        Put(0x400 + 8 * 9, "190308"
                           "0000"
                           "00"
                           "0000");
        // Event entries are 8 bytes from 0x4000, and 0x4000 + 8 * 6144 is 0x10000, so 6142 and
        // 6143 are the table's last two and the third event wraps round to the first entry.
        Put(0x4000 + 8 * 6142, "7603091200000000"); // 18:00 cover opened
        Put(0x4000 + 8 * 6143, "1603091200017ffe"); // 18:00 active from ring position 98302
        Put(0x4000, "3603091200000000");            // 18:00 powered up
        // Four sample bytes end at 0x3FFFC + 4 = 0x40000 and eight go on from 0x10000, which gives
        // the six samples that run over the ring's end.
        Put(0x3FFFC, "6466 6668");
        Put(0x10000, "6a6c 6e70 7274 7678");
        Put(0x100, "0800 1400 1700 0000");
        Put(0x138, "06000a00");
        Put(0x152, "03");
        Put(0, "64");
    }
    static ClientCore::Options Quiet() {
        ClientCore::Options o;
        o.statusPollMs = 3600 * 1000;
        return o;
    }
    // Copies the bytes into area 1 one by one from address; fromHex skips the spaces in the text.
    void Put(int address, const char* hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        for (int i = 0; i < bytes.size(); ++i)
            limiter.area1[address + i] = uint8_t(bytes[i]);
    }
    bool Run(const QStringList& words, bool csv = false) {
        if (!Login() || !LimiterAppears() || !Settle())
            return false;
        QString parseError;
        auto c = ctl::ParseCommand(words, &parseError);
        if (!c)
            return false;
        // csv is set on the parsed command, so words carry only the verb and the date.
        c->csv = csv;
        // 3000 is the command's time-out in ms; the manual clock supplies the export's stored-at
        // date.
        command = std::make_unique<ctl::LogCommand>(*core, *c, 3000, clock);
        QObject::connect(command.get(), &ctl::LogCommand::Done,
                         [this](bool k, const QStringList& out, const QString& e) {
                             done = true;
                             ok = k;
                             output = out;
                             error = e;
                         });
        command->Start();
        // Waits up to 8000 ms with done as the condition; ok, output and error are filled only
        // once Done has fired.
        return WaitForSignal(command.get(), &ctl::LogCommand::Done, 8000, [this] { return done; });
    }
};

TEST(CtlLog, DaysOldestFirst) {
    LogRig rig;
    ASSERT_TRUE(rig.Run({"days"}));
    ASSERT_TRUE(rig.ok) << rig.error.toStdString();
    // Oldest first: 8 March comes before 9 March, though the 9th's day-table entry sits earlier,
    // at index 5 against 9.
    EXPECT_EQ(rig.output,
              (QStringList{"2025-03-08 0 events 0 samples", "2025-03-09 3 events 6 samples"}));
}

TEST(CtlLog, ADayWithoutEventsListsNothingAtOnce) {
    LogRig rig;
    ASSERT_TRUE(rig.Run({"events", "2025-03-08"}));
    ASSERT_TRUE(rig.ok) << rig.error.toStdString();
    // A day with no events is ok and gives an empty output, not an error.
    EXPECT_TRUE(rig.output.isEmpty());
}

TEST(CtlLog, EventsAcrossTheTablesEndInTimeOrder) {
    LogRig rig;
    ASSERT_TRUE(rig.Run({"events", "2025-03-09"}));
    ASSERT_TRUE(rig.ok) << rig.error.toStdString();
    // This order is not the table order, which runs 6142, 6143, then the first entry.
    EXPECT_EQ(rig.output,
              (QStringList{"18:00 Cover opened", "18:00 Powered-up", "18:00 LMT Active"}));
    // No read went past the end of the event table.
    for (const LimiterMessage& m : rig.limiter.received) {
        // Data[1] is taken as the command and Data[3] as the area; the start in Data[4] and
        // Data[5] plus the count in Data[2] must stay within 0x10000.
        if (m.Data[1] == 0x88 && m.Data[3] == 1) {
            EXPECT_LE((m.Data[4] << 8 | m.Data[5]) + m.Data[2], 0x10000);
        }
    }
}

TEST(CtlLog, SamplesAcrossTheRingsEndAsCsvAndExport) {
    LogRig rig;
    ASSERT_TRUE(rig.Run({"samples", "2025-03-09"}, true));
    ASSERT_TRUE(rig.ok) << rig.error.toStdString();
    // The minute counts from midnight: 1080 = 18 * 60 is 18:00.
    EXPECT_EQ(rig.output, (QStringList{"minute,time,average_dba,peak_dba,limit_dba",
                                       "1080,18:00,100,101,94", "1081,18:01,101,102,94",
                                       "1082,18:02,103,104,94", "1083,18:03,105,106,94",
                                       "1084,18:04,107,108,94", "1085,18:05,109,110,94"}));
    // A second rig gives the text form, since the first rig's command has already finished.
    LogRig again;
    ASSERT_TRUE(again.Run({"samples", "2025-03-09"}));
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(
        again.output.mid(0, 5),
        (QStringList{"LMT9 Sample data export", "Stored at: Monday 10 March 2025", "",
                     "Date: Sun 9 March 2025",
                     "Minute         Time           dBA value      Peak value     Threshold"}));
    EXPECT_EQ(again.output.value(10),
              QStringLiteral("1085           18:05          109            110            94"));
}

TEST(CtlLog, AnUnloggedDateFails) {
    LogRig rig;
    ASSERT_TRUE(rig.Run({"events", "2025-03-01"}));
    EXPECT_FALSE(rig.ok);
    // Only 8 and 9 March are in the day table, so 1 March fails with this one message.
    EXPECT_EQ(rig.error, QStringLiteral("no log of 2025-03-01"));
}

// --- End to end ---------------------------------------------------------------------

struct LogChain : lmt::test::RelayChainTest {
    using Result = CtlResult;
    QStringList SimulatorArgs() const override {
        // With --days 5 the simulator's log gives the five days checked below, and a fixed seed
        // keeps the log the same from run to run.
        return {"--baud", "0", "--days", "5", "--seed", "7"};
    }
};

// Every logged minute of every day comes out once, in the export and the CSV
// alike, also for the day that runs over the end of the sample ring.
TEST_F(LogChain, EveryDaysSamplesAndEvents) {
    const Result days = Ctl({"days"});
    ASSERT_EQ(days.exitCode, 0) << days.err.toStdString();
    ASSERT_EQ(days.out.size(), 5);
    const QDate today = QDate::currentDate();
    for (int d = 0; d < 5; ++d) {
        const QStringList f = days.out[d].split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 5) << days.out[d].toStdString();
        const QString date = f[0];
        // With d from 0 to 4, the dates run from five days before today up to yesterday, oldest
        // first.
        EXPECT_EQ(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")), today.addDays(d - 5));
        // A day line such as "2025-03-09 3 events 6 samples" splits into five words; word 3 is the
        // sample count.
        const int samples = f[3].toInt();

        const Result events = Ctl({"events", date});
        ASSERT_EQ(events.exitCode, 0) << events.err.toStdString();
        EXPECT_TRUE(events.out.join(QLatin1Char('\n')).contains(QLatin1String("LMT Active")));
        // Every generated day must hold at least one LMT Active and one Sanction event.
        EXPECT_TRUE(events.out.join(QLatin1Char('\n')).contains(QLatin1String("Sanction")));

        const Result csv = Ctl({"samples", date, "--csv"});
        ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
        // The CSV has one heading line plus one line per sample, the text five heading lines plus
        // one per sample.
        ASSERT_EQ(csv.out.size(), samples + 1) << date.toStdString();
        const Result text = Ctl({"samples", date});
        ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
        ASSERT_EQ(text.out.size(), samples + 5);
        for (int r = 1; r <= samples; ++r) {
            const QStringList c = csv.out[r].split(QLatin1Char(','));
            // CSV row r matches text line r + 4; for example "1085,18:05,109,110,94" with its
            // commas made spaces equals the text line once simplified() squeezes its column
            // padding.
            EXPECT_EQ(text.out[r + 4].simplified(), c.join(QLatin1Char(' ')).trimmed());
        }
    }
}

} // namespace
