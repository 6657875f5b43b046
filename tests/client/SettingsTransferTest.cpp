// "To file" and "From file" on the client core, against the scripted server
// and a limiter that keeps what is written: the 49 reads, the writes in their
// order, the read-back check and the no-data watchdog.

#include "ClientRig.h"
#include "SettingsSample.h"

#include <core/SettingsFromFile.h>
#include <core/SettingsToFile.h>

#include <QTimer>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;

namespace {

// Client rig with a fake limiter bound to its scripted server; the helpers below put filters in
// front of what the server does with each frame.
struct TransferRig : ClientRig {
    FakeLimiter limiter{server};

    explicit TransferRig(ClientCore::Options options = {}) : ClientRig(options) {}

    // Clearing what the limiter received after login leaves only the transfer's own messages for
    // the counts the tests check.
    bool Ready() {
        if (!Login() || !LimiterAppears() || !Settle())
            return false;
        limiter.received.clear();
        return true;
    }
    // The limiter ignores writes to this address from now on.
    void RefuseWritesAt(int address) {
        // Each filter wraps the handler already installed, so filters stack and every frame they
        // let through still reaches the limiter.
        auto keep = server.onFrame;
        server.onFrame = [keep, address](const LimiterMessage& m) {
            // The address is big-endian in Data[4] and Data[5], so 0x108 arrives as 01 08; only
            // writes (0x87) to area 1 at exactly that address are dropped, and the limiter keeps
            // its old bytes there.
            const int at = m.Data[4] << 8 | m.Data[5];
            if (m.Command() == 0x87 && m.Data[3] == 1 && at == address)
                return;
            keep(m);
        };
    }
    // The limiter stops answering reads (writes it still keeps).
    void IgnoreReads() {
        auto keep = server.onFrame;
        server.onFrame = [keep](const LimiterMessage& m) {
            // Every 0x88 frame is dropped, so reads go unanswered while writes still land.
            if (m.Command() != 0x88)
                keep(m);
        };
    }
    // The messages the limiter got with this command.
    QList<LimiterMessage> Received(uint8_t command) const {
        QList<LimiterMessage> out;
        for (const LimiterMessage& m : limiter.received)
            if (m.Command() == command)
                out << m;
        return out;
    }
};

// A one-byte write (count in Data[2]) to area 1, address 0x0003, with the given value: 64 goes out
// before a load's blocks and 74 after a read-back that matched.
bool IsMarker(const LimiterMessage& m, uint8_t value) {
    return m.Command() == 0x87 && m.Data[2] == 1 && m.Data[3] == 1 && m.Data[4] == 0 &&
           m.Data[5] == 3 && m.Data[6] == value;
}

// --- To file ---------------------------------------------------------------------------

TEST(ToFile, FortyNineReadsFillTheFile) {
    TransferRig rig;
    // The limiter holds the sample before login, so the file filled from it must equal the sample
    // bytes.
    lmt::test::HoldSample(rig.limiter);
    ASSERT_TRUE(rig.Ready());
    SettingsToFile toFile(*rig.core);
    // Empty until Finished arrives, so the wait can tell a finish from a timeout.
    std::optional<BlockReader::Result> result;
    QObject::connect(&toFile, &SettingsToFile::Finished,
                     [&](BlockReader::Result r) { result = r; });
    toFile.Start();
    ASSERT_TRUE(WaitForSignal(&toFile, &SettingsToFile::Finished, 5000,
                              [&] { return result.has_value(); }));
    EXPECT_EQ(*result, BlockReader::Result::Complete);
    EXPECT_EQ(rig.Received(0x88).size(), 49);
    // The limiter's hours 1 and 4 are kept as read; its erased records stay zero.
    EXPECT_EQ(toFile.File().ToBytes().toHex(' '), lmt::test::SampleSettingsBytes().toHex(' '));
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
}

TEST(ToFile, NoDataAsksWhetherToWaitAndNoEndsTheRead) {
    TransferRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.limiter.silent = true;
    SettingsToFile toFile(*rig.core);
    std::optional<BlockReader::Result> result;
    QObject::connect(&toFile, &SettingsToFile::Finished,
                     [&](BlockReader::Result r) { result = r; });
    // The first no-data prompt is answered Yes and the read keeps waiting; the second is answered
    // No, which ends the read as Aborted.
    rig.prompts.Script(Prompts::Yes);
    rig.prompts.Script(Prompts::No);
    toFile.Start(100);
    ASSERT_TRUE(WaitForSignal(&toFile, &SettingsToFile::Finished, 5000,
                              [&] { return result.has_value(); }));
    EXPECT_EQ(*result, BlockReader::Result::Aborted);
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Dataflow interrupted"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Do you want to wait?"));
    // Only a window of reads goes out while none is answered.
    EXPECT_EQ(rig.Received(0x88).size(), BlockReader::Window);
}

TEST(ToFile, ALimiterThatGoesAwayEndsTheRead) {
    ClientCore::Options options;
    // A short presence time lets the silent limiter count as gone, so the read ends as Lost and no
    // prompt is raised.
    options.presenceMs = 300;
    TransferRig rig(options);
    ASSERT_TRUE(rig.Ready());
    rig.limiter.silent = true;
    SettingsToFile toFile(*rig.core);
    std::optional<BlockReader::Result> result;
    QObject::connect(&toFile, &SettingsToFile::Finished,
                     [&](BlockReader::Result r) { result = r; });
    toFile.Start();
    ASSERT_TRUE(WaitForSignal(&toFile, &SettingsToFile::Finished, 5000,
                              [&] { return result.has_value(); }));
    EXPECT_EQ(*result, BlockReader::Result::Lost);
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
}

// --- From file -------------------------------------------------------------------------

struct LoadRun {
    // Set by Finished; marks collects each mark handed to the recorder, recordAnswer is what the
    // recorder reports back, and watchdogMs is passed to Start.
    std::optional<SettingsFromFile::Outcome> outcome;
    QList<uint8_t> marks;
    bool recordAnswer = true;
    int watchdogMs = 8000;

    // Loads the sample through the core; the history answers a moment later.
    bool Load(TransferRig& rig, SettingsFromFile& load) {
        QObject::connect(&load, &SettingsFromFile::Finished,
                         [this](SettingsFromFile::Outcome o) { outcome = o; });
        load.Start(lmt::test::SampleSettingsFile(), watchdogMs);
        return WaitForSignal(&load, &SettingsFromFile::Finished, 5000,
                             [this] { return outcome.has_value(); }) &&
               rig.Settle();
    }
    SettingsFromFile::RecordChange Recorder() {
        // The answer is posted on a zero timer, so done runs after the recorder has returned;
        // recordAnswer is captured when the mark is recorded.
        return [this](uint8_t m, std::function<void(bool)> done) {
            marks << m;
            QTimer::singleShot(0, [done, ok = recordAnswer] { done(ok); });
        };
    }
};

TEST(FromFile, WritesInOrderReadsBackThenMarksValid) {
    TransferRig rig;
    ASSERT_TRUE(rig.Ready());
    LoadRun run;
    SettingsFromFile load(*rig.core, run.Recorder());
    ASSERT_TRUE(run.Load(rig, load));
    EXPECT_EQ(*run.outcome, SettingsFromFile::Outcome::Loaded);
    EXPECT_EQ(run.marks, QList<uint8_t>{0x07}); // system settings, DST table, time slots

    // 64, the 49 blocks, the reads of the check, and 74 last.
    const QList<LimiterMessage>& got = rig.limiter.received;
    // 1 + 49 + 48 + 1 = 99: marker 64, the 49 block writes, 48 reads of the check, and marker 74.
    ASSERT_GE(got.size(), 1 + 49 + 48 + 1);
    EXPECT_TRUE(IsMarker(got.first(), 64));
    for (int i = 1; i <= 49; ++i)
        EXPECT_EQ(got[i].Command(), 0x87) << i;
    for (int i = 50; i < 50 + 48; ++i)
        EXPECT_EQ(got[i].Command(), 0x88) << i;
    EXPECT_TRUE(IsMarker(got.last(), 74));
    EXPECT_EQ(rig.Received(0x81).size(), 0); // activating is the caller's question

    // This limiter was never given the sample, so every value below came in through the load.
    const auto& a1 = rig.limiter.area1;
    EXPECT_EQ(a1.value(3), 74);
    EXPECT_EQ(a1.value(6), 255);
    EXPECT_EQ(a1.value(0), 100);
    EXPECT_EQ(a1.value(0x203), 2); // the file said 1
    EXPECT_EQ(a1.value(0x207), 3); // the file said 4
    // Address 0x204 repeats the record's first byte, as HoldSample lays a record out.
    EXPECT_EQ(a1.value(0x204), 25);
    EXPECT_EQ(rig.limiter.area0.value(32), 26);
    EXPECT_FALSE(load.Differing().has_value());
}

TEST(FromFile, ABlockTheLimiterDidNotKeepLeavesTheMarkerAt64AndIsNamed) {
    TransferRig rig;
    ASSERT_TRUE(rig.Ready());
    // 0x108 holds Monday's time-slot times (0x100 + 8 × 1); the check finds the limiter's bytes
    // there differ, names that block, and marker 74 is never written.
    rig.RefuseWritesAt(0x108);
    LoadRun run;
    SettingsFromFile load(*rig.core, run.Recorder());
    ASSERT_TRUE(run.Load(rig, load));
    EXPECT_EQ(*run.outcome, SettingsFromFile::Outcome::Mismatch);
    ASSERT_TRUE(load.Differing().has_value());
    EXPECT_EQ(load.Differing()->address, 0x108);
    EXPECT_EQ(BlockName(*load.Differing(), English),
              QStringLiteral("time-slot times, Monday (address 0x108)"));
    EXPECT_EQ(rig.limiter.area1.value(3), 64);
    for (const LimiterMessage& m : rig.limiter.received)
        EXPECT_FALSE(IsMarker(m, 74));
}

TEST(FromFile, NoReadBackAnswerAsksAndNoLeavesTheMarkerAt64) {
    TransferRig rig;
    ASSERT_TRUE(rig.Ready());
    LoadRun run;
    // With a 100 ms watchdog the unanswered read-back soon asks whether to wait; the scripted No
    // aborts and the marker stays at 64.
    run.watchdogMs = 100;
    // The limiter stores the writes but answers no read.
    rig.IgnoreReads();
    SettingsFromFile load(*rig.core, run.Recorder());
    rig.prompts.Script(Prompts::No);
    ASSERT_TRUE(run.Load(rig, load));
    EXPECT_EQ(*run.outcome, SettingsFromFile::Outcome::Aborted);
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Do you want to wait?"));
    EXPECT_EQ(rig.limiter.area1.value(3), 64);
}

TEST(FromFile, AChangeTheHistoryCouldNotRecordStaysIncomplete) {
    TransferRig rig;
    ASSERT_TRUE(rig.Ready());
    LoadRun run;
    // The recorder answers false, so the load ends as NotRecorded after its writes but before any
    // read-back or the closing marker.
    run.recordAnswer = false;
    SettingsFromFile load(*rig.core, run.Recorder());
    ASSERT_TRUE(run.Load(rig, load));
    EXPECT_EQ(*run.outcome, SettingsFromFile::Outcome::NotRecorded);
    EXPECT_EQ(rig.limiter.area1.value(3), 64);
    EXPECT_EQ(rig.limiter.area1.value(0), 100); // the writes themselves went out
    EXPECT_EQ(rig.Received(0x88).size(), 0);    // and nothing was read back
    for (const LimiterMessage& m : rig.limiter.received)
        EXPECT_FALSE(IsMarker(m, 74));
}

} // namespace
