// The main window's live view: a status report as the view shows it, the one
// read of the limits, and the view itself. The limit in force at a moment is
// the limiter library's (tests/limiter).

#include "FakeDisplay.h"
#include "WindowRig.h"

#include <features/LiveView.h>

#include <core/ClientTexts.h>
#include <core/LiveStatus.h>

#include <support/Screenshots.h>

#include <features/LevelMeter.h>
#include <features/StatusLamp.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;
using lmt::test::WindowRig;

namespace {

// Every day 08:00 (0 dB), 19:00 (-5 dB), 23:00 (-10 dB); Tuesday's slot 3 is -12 dB.
// Limiter day d is record d - 1, Sunday first.
void PutWeek(QMap<int, uint8_t>& area1, uint8_t threshold = 100) {
    // The threshold byte lives at address 0 of area 1. Read through the limits, it comes back
    // unchanged as the dBA of the limit, so the default 100 yields a limit of 100.
    area1[0] = threshold;
    for (int k = 0; k < 7; ++k) {
        // Eight bytes per day at 0x100 + 8k, as hour and minute pairs for four slots; the fourth
        // pair is left at 00:00.
        const uint8_t times[] = {8, 0, 19, 0, 23, 0, 0, 0};
        // Four attenuation bytes per day at 0x138 + 4k. k == 2 is Tuesday, because record 0 is
        // Sunday, and index 2 is its third slot.
        const uint8_t atts[] = {0, 5, uint8_t(k == 2 ? 12 : 10), 0};
        // Seven days of 8 bytes fill 0x100 to 0x137, and seven of 4 bytes fill 0x138 to 0x153.
        // LimitReadsIn counts reads in exactly this range.
        for (int i = 0; i < 8; ++i)
            area1[0x100 + 8 * k + i] = times[i];
        for (int i = 0; i < 4; ++i)
            area1[0x138 + 4 * k + i] = atts[i];
    }
}

// --- A status report as shown ------------------------------------------------------------

struct ReadingRow {
    // The seven bytes reach LimiterStatus in this order, so a row's first byte is status 1 and its
    // last is status 3.
    std::array<uint8_t, 7> status; // status 1, status 2, attenuation, left, right, mic, status 3
    // This is an input as well as an expectation: it is passed to ReadingFromStatus and must come
    // back unchanged in the reading.
    bool muted;
    int level;
    double attenuation;
    bool sanction, cover;
    // Points to the expected notice text, or nullptr where no notice is expected.
    const LanguageEntry* notice;
};

class ReadingTable : public ::testing::TestWithParam<ReadingRow> {};

TEST_P(ReadingTable, MarksComeFromTheirBits) {
    const ReadingRow& r = GetParam();
    const auto& b = r.status;
    const LimiterStatus status{b[0], b[1], b[2], b[3], b[4], b[5], b[6]};
    const LiveReading reading = ReadingFromStatus(status, r.muted, std::nullopt);
    EXPECT_EQ(reading.source, LiveReading::Source::Limiter);
    EXPECT_EQ(reading.levelDbA, r.level);
    EXPECT_DOUBLE_EQ(reading.attenuationDb, r.attenuation);
    EXPECT_EQ(reading.sanction, r.sanction);
    EXPECT_EQ(reading.coverOpen, r.cover);
    EXPECT_EQ(reading.muted, r.muted);
    EXPECT_EQ(reading.notice, r.notice);
}

// Worked rows: the level is the mic byte plus 50, so 45 gives 95 and 255 gives 305. The
// attenuation is half the distance below 192, so 182 gives 5.0 and 191 gives 0.5, while 193 shows
// 0.0. Status 3 of 1 marks a sanction, and the status 1 bit 0x40 marks the cover. The status 1
// bits 0x08 and status 2 bit 0x04 bring their notices.
INSTANTIATE_TEST_SUITE_P(
    LiveStatus, ReadingTable,
    ::testing::Values(
        ReadingRow{{0, 0, 192, 186, 184, 45, 0}, false, 95, 0.0, false, false, nullptr},
        ReadingRow{{0, 0, 182, 186, 184, 50, 1}, false, 100, 5.0, true, false, nullptr},
        ReadingRow{{0x40, 0, 192, 0, 0, 0, 0}, true, 50, 0.0, false, true, nullptr},
        ReadingRow{
            {0x41, 0, 193, 0, 0, 255, 1}, true, 305, 0.0, true, true, &txt::PowerSupplyDefective},
        ReadingRow{
            {0x08, 0, 191, 0, 0, 40, 0}, false, 90, 0.5, false, false, &txt::MicrophoneFailed},
        ReadingRow{{0, 0x04, 192, 0, 0, 40, 0}, false, 90, 0.0, false, false, &txt::NotGraduated}));

// --- The reads ----------------------------------------------------------------------------

int LimitReadsIn(const QList<LimiterMessage>& sent) {
    // Counts read commands (0x88) in area 1 whose big-endian address is the threshold at 0 or
    // falls in the week tables written by PutWeek.
    int n = 0;
    for (const LimiterMessage& m : sent) {
        const int address = m.Data[4] << 8 | m.Data[5];
        if (m.Command() == 0x88 && m.Data[3] == 1 &&
            (address == 0 || (address >= 0x100 && address < 0x154)))
            ++n;
    }
    return n;
}

TEST(LiveStatus, ReadsTheLimitsOnceAndAgainAfterActivation) {
    ClientCore::Options options;
    options.statusPollMs = 0; // the test sends the reports
    ClientRig rig(options);
    FakeLimiter limiter(rig.server);
    PutWeek(limiter.area1);
    // A fixed noon time falls after 08:00 and before 19:00, so slot 1 with 0 dB is the one in
    // force. This gives the expected limit of 100 dBA in slot 1.
    lmt::ManualClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0))};
    LiveStatus live(*rig.core, clock);
    ASSERT_TRUE(rig.Login());
    // Another client's poll brings a report before our limiter answered: nothing to read yet.
    const LimiterMessage report = LimiterMessage::Make({0x86, 0, 0, 192, 186, 184, 45, 0});
    // Sent before LimiterAppears, so the live status has no limiter to ask and must start no
    // reads.
    rig.server.SendFrame(report);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(LimitReadsIn(limiter.received), 0);
    ASSERT_TRUE(rig.LimiterAppears());
    rig.server.SendFrame(report);
    // The limit only gets a value once every read of the round has been answered.
    ASSERT_TRUE(WaitForSignal(&live, &LiveStatus::Changed, 3000,
                              [&] { return live.Reading().limit.has_value(); }));
    EXPECT_EQ(LimitReadsIn(limiter.received), LiveStatus::LimitReads);
    EXPECT_EQ(live.Reading().limit, (LimitInForce{100, 1, false, 0}));
    // No read may still be waiting after the limit is known.
    EXPECT_EQ(live.Outstanding(), 0);

    // Further reports bring no reads.
    rig.server.SendFrame(report);
    // Two more identical reports must not start a second round; the count stays at one set.
    rig.server.SendFrame(report);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(LimitReadsIn(limiter.received), LiveStatus::LimitReads);

    // "Activate changes" reads the new limits.
    limiter.area1[0] = 96;
    // The new threshold exists only in the fake's memory until this command. The wait passes only
    // once a new round has read 96.
    rig.core->QueueCommand(0x81);
    ASSERT_TRUE(WaitForSignal(&live, &LiveStatus::Changed, 3000, [&] {
        return live.Reading().limit && live.Reading().limit->dbA == 96;
    }));
    // Each round reads the same set, so two rounds give exactly twice LiveStatus::LimitReads.
    EXPECT_EQ(LimitReadsIn(limiter.received), 2 * LiveStatus::LimitReads);

    // The limiter gone, the view has nothing to show and forgets the limits.
    rig.core->PresenceExpired();
    // After presence expires, the reading falls back to nothing, and the stored threshold is
    // dropped as well.
    EXPECT_EQ(live.Reading().source, LiveReading::Source::Nothing);
    EXPECT_FALSE(live.Limits().threshold);
}

// --- The view -----------------------------------------------------------------------------

TEST(LevelMeter, ZonesAroundTheLimit) {
    // With a limit of 100, these rows put 96 in Safe, 97 through 100 in Near, and only 101 in
    // Over.
    const struct {
        int level, limit;
        LevelZone zone;
    } rows[] = {{96, 100, LevelZone::Safe},
                {97, 100, LevelZone::Near},
                {100, 100, LevelZone::Near},
                {101, 100, LevelZone::Over}};
    for (const auto& r : rows)
        EXPECT_EQ(ZoneOf(r.level, r.limit), r.zone) << r.level;
}

TEST(LiveView, FollowsTheReportsInTheProgramLanguage) {
    ClientCore::Options options;
    options.statusPollMs = 0;
    WindowRig rig(options);
    FakeLimiter limiter(rig.server);
    PutWeek(limiter.area1);
    auto* view = rig.main->findChild<LiveView*>();
    ASSERT_TRUE(view);
    auto text = [&](const char* name) { return rig.Find<QLabel>(view, name)->text(); };
    auto shown = [&](const char* name) { return rig.Find<QWidget>(view, name)->isVisible(); };
    // The logo shows while no device has reported.
    EXPECT_TRUE(shown("Logo"));

    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    // Mic 55 gives 105 dBA, and attenuation 182 gives 5.0 dB. Status 3 of 1 lights the sanction
    // lamp. Against the 100 dBA limit, this is 5 dB over.
    rig.server.SendFrame(LimiterMessage::Make({0x86, 0, 0, 182, 186, 184, 55, 1}));
    ASSERT_TRUE(WaitForSignal(&view->Model(), &LiveStatus::Changed, 3000,
                              [&] { return view->Model().Reading().limit.has_value(); }));
    EXPECT_FALSE(shown("Logo"));
    EXPECT_EQ(text("LevelValue"), QStringLiteral("105 dBA"));
    auto* bar = rig.Find<LevelMeter>(view, "LevelBar");
    EXPECT_EQ(bar->Level(), 105);
    EXPECT_EQ(bar->Limit(), 100);
    EXPECT_EQ(text("HeadroomValue"), QStringLiteral("5 dB over"));
    EXPECT_EQ(text("LimitValue"), QStringLiteral("100 dBA (time slot 1)"));
    EXPECT_EQ(text("AttenuationValue"), QStringLiteral("5.0 dB"));
    EXPECT_TRUE(rig.Find<StatusLamp>(view, "SanctionMark")->Lit());
    EXPECT_FALSE(rig.Find<StatusLamp>(view, "CoverMark")->Lit());
    // A reading with no notice is shown as "No faults".
    EXPECT_EQ(rig.Find<StatusLamp>(view, "NoticeMark")->Text(), QStringLiteral("No faults"));

    // Changing the language rewrites the labels already on screen, without waiting for another
    // report.
    rig.main->SetProgramLanguageFromMenu(Dutch);
    EXPECT_EQ(text("LimitCaption"), QStringLiteral("Grens nu"));
    EXPECT_EQ(text("LimitValue"), QStringLiteral("100 dBA (tijdslot 1)"));
    EXPECT_EQ(rig.Find<StatusLamp>(view, "SanctionMark")->Text(), QStringLiteral("Sanctie"));
    EXPECT_EQ(text("HeadroomValue"), QStringLiteral("5 dB erboven"));

    // Losing the limiter brings the logo back.
    rig.core->PresenceExpired();
    EXPECT_TRUE(shown("Logo"));
}

TEST(LiveView, ShowsTheDisplayUnitWhileADisplayAnswers) {
    ClientCore::Options options;
    options.statusPollMs = 0;
    WindowRig rig(options);
    test::FakeDisplay display(rig.server);
    auto* view = rig.main->findChild<LiveView*>();
    ASSERT_TRUE(view);
    auto text = [&](const char* name) { return rig.Find<QLabel>(view, name)->text(); };
    auto shown = [&](const char* name) { return rig.Find<QWidget>(view, name)->isVisible(); };
    // Waits for the next change of the view's model, up to 3000 ms.
    const auto changed = [&] { return WaitForSignal(&view->Model(), &LiveStatus::Changed, 3000); };

    ASSERT_TRUE(rig.ConnectFromMenu());
    display.Appear(); // state 2: no data; microphone connected
    ASSERT_TRUE(changed());
    EXPECT_FALSE(shown("Logo"));
    EXPECT_TRUE(shown("DisplayStateValue"));
    EXPECT_FALSE(shown("LevelValue"));
    EXPECT_EQ(text("DisplayStateValue"), QStringLiteral("No data"));
    EXPECT_EQ(text("DisplayMicrophoneValue"), QStringLiteral("Microphone connected"));
    // At 640 by 360, CutOff must report an empty list for the window.
    rig.main->resize(640, 360);
    EXPECT_EQ(test::Screenshots::CutOff(*rig.main), QStringList());
    test::Screenshots(QStringLiteral("lmtclient"))
        .Save(*rig.main, QStringLiteral("main-display-unit"));

    // The next report, in French: linked to a limiter, no microphone.
    rig.main->SetProgramLanguageFromMenu(French);
    // This report is received after the switch to French, so its texts must come out in French.
    rig.server.SendFrame(LimiterMessage::Make({0x95, 1, 0, 40, 0, 0, 0}));
    ASSERT_TRUE(changed());
    EXPECT_EQ(text("DisplayStateValue"), QStringLiteral("LMT relié"));
    EXPECT_EQ(text("DisplayMicrophoneValue"), QStringLiteral("Pas de microphone"));

    rig.core->PresenceExpired();
    EXPECT_TRUE(shown("Logo"));
}

} // namespace
