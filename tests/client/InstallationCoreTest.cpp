// The automatic installation's arithmetic and its state machine against the
// scripted limiter, with short ticks.

#include "ClientRig.h"
#include "LimiterWrites.h"

#include <core/AutoInstallation.h>
#include <core/OutputCalibration.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;
using lmt::test::StoredWrite;
using lmt::test::WritesOf;

namespace {

// The expected waits follow the table: 6000 ms when more than 10 below the threshold, 3000 ms
// within 10 below, and 4000 ms when at or above it or attenuating.
TEST(OutputCalibration, MeasurementTable) {
    const struct {
        int m, threshold, attenuation;
        int change;
        bool write, finished;
        int waitMs;
    } cases[] = {
        {80, 100, 192, 18, true, false, 6000}, // trunc(20 x 0.9)
        {89, 100, 192, 9, true, false, 6000},  // d = 11
        {90, 100, 192, 14, true, false, 3000}, // d = 10: trunc(2 x 10 x 0.7)
        {95, 100, 192, 7, true, false, 3000},  // trunc(10 x 0.7)
        {97, 100, 192, 4, true, false, 3000},  // d = 3
        {98, 100, 192, 0, false, true, 0},     // close enough
        {100, 100, 192, 0, false, true, 0},
        {103, 100, 186, -12, true, false, 4000}, // 6 + 2 x 3
        {101, 100, 192, -2, true, false, 4000},
        {99, 100, 186, -6, true, false, 4000},  // attenuating below the threshold
        {99, 100, 188, -4, true, true, 4000},   // at most 2 dB: done
        {100, 100, 190, -2, true, false, 4000}, // at the threshold and attenuating
    };
    // Each row feeds the measurement, the threshold and the current attenuation code. Only a step
    // that writes has a wait worth comparing.
    for (const auto& c : cases) {
        const CalibrationStep s = CalibrateOutput(c.m, c.threshold, uint8_t(c.attenuation));
        EXPECT_EQ(s.change, c.change) << c.m << " " << c.attenuation;
        EXPECT_EQ(s.write, c.write) << c.m << " " << c.attenuation;
        EXPECT_EQ(s.finished, c.finished) << c.m << " " << c.attenuation;
        if (c.write) {
            EXPECT_EQ(s.waitMs, c.waitMs) << c.m << " " << c.attenuation;
        }
    }
}

TEST(OutputCalibration, MicrophoneCorrectionAndLevelRanges) {
    EXPECT_FALSE(CorrectMicrophone(99, 99).write);
    // The expected codes move 2 per dBA from 192: reading 2 more (99 to 101) gives 188, and 3 less
    // (100 to 97) gives 198. The output changes by the same −4.
    const MicrophoneStep above = CorrectMicrophone(99, 101); // meter reads 2 dBA more
    EXPECT_TRUE(above.write);
    EXPECT_EQ(above.correction, 188);
    EXPECT_EQ(above.outputChange, -4);
    EXPECT_EQ(CorrectMicrophone(100, 97).correction, 198);
    // Codes are held to 0..255.
    EXPECT_EQ(ClampCode(300), 255);
    EXPECT_EQ(ClampCode(-4), 0);
    // Mode 0 accepts 70 to 120 and mode 1 accepts 50 to 140, both ends included.
    EXPECT_TRUE(LevelAccepted(0, 70) && LevelAccepted(0, 120) && !LevelAccepted(0, 121));
    EXPECT_TRUE(LevelAccepted(1, 50) && LevelAccepted(1, 140) && !LevelAccepted(1, 49));
}

// The scripted limiter answers the status poll with what the test sets.
struct InstallRig : ClientRig {
    FakeLimiter limiter{server};
    std::unique_ptr<AutoInstallation> install;
    // A 20 ms status poll keeps the client's own traffic fast enough for the short installation
    // ticks.
    static ClientCore::Options Fast() {
        ClientCore::Options o;
        o.statusPollMs = 20;
        return o;
    }
    // Every tick and timeout is shortened so a full run ends within the 5 s waits.
    // reductionTimeoutMs bounds how long the installation waits for attenuation to stop.
    InstallRig() : ClientRig(Fast()) {
        InstallTimes t;
        t.sampleTickMs = 5;
        t.reductionTickMs = 10;
        t.nearMs = t.adjustedMs = t.farMs = 10;
        t.samples = 3;
        t.statusPollMs = 5;
        t.statusTimeoutMs = 200;
        t.reductionTimeoutMs = 400;
        install = std::make_unique<AutoInstallation>(*core, t);
    }
    // Clears received after startup, so the write checks see only what the installation sends.
    bool Ready() {
        const bool ok = Login() && LimiterAppears() && Settle();
        limiter.received.clear();
        return ok;
    }
    // Start, Next, Next and the maximum entered: the output calibration runs.
    void RunToCalibration(int maximum) {
        install->Next();
        install->Next();
        install->Next();
        install->EnterLevel(maximum);
        install->Next();
    }
    // Re-checks done on each Changed signal, for up to ms milliseconds.
    bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        return WaitForSignal(install.get(), &AutoInstallation::Changed, ms, done);
    }
};

TEST(AutoInstallation, StepsZeroToTwoSilenceTheOutputAndAskForTheMaximum) {
    InstallRig rig;
    ASSERT_TRUE(rig.Ready());
    int entries = 0;
    // Adds 1 + mode for each request, so a total of 1 shows a single request in mode 0.
    QObject::connect(rig.install.get(), &AutoInstallation::LevelEntryRequested,
                     [&](int mode) { entries += 1 + mode; });
    EXPECT_TRUE(rig.install->CancelEnabled());
    rig.install->Next();
    EXPECT_FALSE(rig.install->CancelEnabled());
    EXPECT_TRUE(rig.install->Started());
    EXPECT_EQ(rig.install->Highlighted(), AutoInstallation::AdjustInput);
    rig.install->Next();
    rig.install->Next();
    EXPECT_FALSE(rig.install->StartEnabled());
    EXPECT_EQ(entries, 1);
    // The entry closed without a level: "Next" asks again instead of using none.
    rig.install->LevelEntryClosed();
    EXPECT_TRUE(rig.install->StartEnabled());
    rig.install->Next();
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(rig.install->Step(), 3);
    rig.install->EnterLevel(100);
    EXPECT_TRUE(rig.install->StartEnabled());
    ASSERT_TRUE(rig.Settle());
    // Steps zero to two write 92 to address 4 and then 192 to address 1 in area 1, and send no
    // command other than 0x81.
    const auto writes = WritesOf(rig.limiter.received);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], (StoredWrite{1, 4, QByteArray(1, char(92))}));
    EXPECT_EQ(writes[1], (StoredWrite{1, 1, QByteArray(1, char(192))}));
    EXPECT_EQ(lmt::test::CommandsOf(rig.limiter.received), std::vector<uint8_t>{0x81});
}

TEST(AutoInstallation, ALowInputRestartsWithItsWarning) {
    InstallRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.limiter.status[3] = 150; // left input -21 dB
    rig.RunToCalibration(100);
    // A too low input ends the run with one warning and returns the installation to step 0 with
    // the opening text.
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.install->Running(); }));
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Input level is too low!"));
    EXPECT_EQ(rig.install->Step(), 0);
    EXPECT_FALSE(rig.install->Started());
    EXPECT_TRUE(rig.install->Memo().startsWith(QStringLiteral("This procedure")));
}

TEST(AutoInstallation, WaitsForTheLimiterToStopAttenuatingButNotForEver) {
    InstallRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.limiter.status[2] = 180; // 6 dB attenuation all along
    rig.RunToCalibration(100);
    // Constant attenuation stops the run after reductionTimeoutMs with its message and without any
    // calibration round.
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.install->Running(); }));
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_TRUE(rig.prompts.Log()[0].text.startsWith(QStringLiteral("The output level did not")));
    EXPECT_EQ(rig.install->Rounds(), 0);
}

TEST(AutoInstallation, ALimiterThatStopsAnsweringEndsIt) {
    InstallRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.RunToCalibration(100);
    // Silence after the calibration starts ends the run through statusTimeoutMs.
    rig.limiter.silent = true;
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.install->Running(); }));
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_TRUE(rig.prompts.Log()[0].text.startsWith(QStringLiteral("The limiter stopped")));
}

TEST(AutoInstallation, CloseEnoughAtOnceThenTheMeterReadsTwoMore) {
    InstallRig rig;
    ASSERT_TRUE(rig.Ready());
    // A reading 1 below the maximum of 100 counts as close enough, so step 4 comes without an
    // output write.
    rig.limiter.status[5] = 99 - 50; // the microphone hears 99 dBA
    bool history = false;
    QObject::connect(rig.install.get(), &AutoInstallation::HistoryRequested,
                     [&] { history = true; });
    rig.RunToCalibration(100);
    ASSERT_TRUE(rig.WaitFor([&] { return rig.install->Step() == 4; }));
    EXPECT_EQ(rig.install->LimiterReading(), 99);
    ASSERT_TRUE(rig.Settle());
    rig.limiter.received.clear();
    // Entering 101, two more than the limiter's 99, writes correction 188 first and then lowers
    // the output from 92 to 88.
    rig.install->EnterLevel(101);
    rig.install->Next();
    EXPECT_TRUE(history);
    EXPECT_TRUE(rig.install->Completed());
    EXPECT_TRUE(rig.install->CancelEnabled());
    EXPECT_EQ(rig.install->Memo(), QStringLiteral("The LMT9 is now calibrated!"));
    ASSERT_TRUE(rig.Settle());
    const auto writes = WritesOf(rig.limiter.received);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], (StoredWrite{1, 1, QByteArray(1, char(188))}));
    EXPECT_EQ(writes[1], (StoredWrite{1, 4, QByteArray(1, char(92 - 4))}));
}

TEST(AutoInstallation, ACalibratedReadingEqualToTheLimitersWritesNothing) {
    InstallRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.limiter.status[5] = 99 - 50;
    rig.RunToCalibration(100);
    ASSERT_TRUE(rig.WaitFor([&] { return rig.install->Step() == 4; }));
    ASSERT_TRUE(rig.Settle());
    rig.limiter.received.clear();
    // An entered level equal to the limiter's reading needs no correction, as
    // CorrectMicrophone(99, 99) shows.
    rig.install->EnterLevel(99);
    rig.install->Next();
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(WritesOf(rig.limiter.received).empty());
}

} // namespace
